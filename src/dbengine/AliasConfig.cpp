#include "AliasConfig.h"

#include "Client.h"
#include "DbError.h"
#include "EngineTable.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <memory>

namespace {
const char configEnvironmentVariable[] = "DBENGINE_CONFIG";
const QString configFileName = QStringLiteral("dbengine/aliases.ini");
// A day: waiting longer for another session's lock is waiting for ever.
const int maxLockTimeoutSeconds = 86400;

QString &configOverride()
{
    static QString path;
    return path;
}

// QSettings reads "a, b" as a list; connect options are ';'-separated for the drivers.
QString readText(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(';')).trimmed();
    return value.toString().trimmed();
}
} // namespace

void AliasConfig::setConfigFileOverride(const QString &path)
{
    configOverride() = path;
}

namespace {
// The user's own XDG folder of that kind. The XDG rules say a relative
// $XDG_CONFIG_HOME or $XDG_DATA_HOME is invalid and to be ignored; Qt 6.4
// takes it relative to the working directory, so the default is used here.
QString userFolder(QStandardPaths::StandardLocation type, const QString &defaultBelowHome)
{
    const QString folder = QStandardPaths::writableLocation(type);
    return QDir::isAbsolutePath(folder) ? folder : QDir::homePath() + defaultBelowHome;
}
} // namespace

QString AliasConfig::userConfigFilePath()
{
    return userFolder(QStandardPaths::GenericConfigLocation, QStringLiteral("/.config")) + QLatin1Char('/')
        + configFileName;
}

QString AliasConfig::defaultDemoDatabasePath()
{
    return userFolder(QStandardPaths::GenericDataLocation, QStringLiteral("/.local/share"))
        + QStringLiteral("/dbengine/haksa.db");
}

QString AliasConfig::demoCommand()
{
    return QStringLiteral("dbengine demo");
}

QString AliasConfig::configFilePath()
{
    if (!configOverride().isEmpty())
        return configOverride();
    if (qEnvironmentVariableIsSet(configEnvironmentVariable))
        return qEnvironmentVariable(configEnvironmentVariable);
    // The user's folder first, then $XDG_CONFIG_DIRS (default /etc/xdg) in their order.
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QString userFile = userConfigFilePath();
    if (!folders.isEmpty())
        folders.removeFirst(); // the user's own, as QStandardPaths::writableLocation gives it
    if (QFileInfo::exists(userFile))
        return userFile;
    for (const QString &folder : qAsConst(folders)) {
        const QString file = folder + QLatin1Char('/') + configFileName;
        if (QFileInfo::exists(file))
            return file;
    }
    return userFile;
}

namespace {
// The configuration file, checked and opened; throws DbError (naming `alias`) when it cannot be used.
std::unique_ptr<QSettings> openConfig(const QString &file, const QString &alias)
{
    auto settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    if (settings->status() == QSettings::FormatError)
        throw DbError(AliasConfig::tr("the engine's configuration file %1 is not a valid INI file "
                                      "(comments start with ';', not '#')")
                          .arg(file),
                      alias);
    if (settings->status() != QSettings::NoError)
        throw DbError(AliasConfig::tr("the engine's configuration file %1 cannot be read").arg(file), alias);
    return settings;
}
} // namespace

QStringList AliasConfig::aliasNames()
{
    const QString file = configFilePath();
    if (!QFileInfo(file).isFile())
        return {};
    return openConfig(file, QString())->childGroups();
}

AliasSettings AliasConfig::lookup(const QString &alias)
{
    const QString file = configFilePath();
    if (!QFileInfo(file).isFile())
        throw DbError(tr("alias '%1' is not defined: the engine's configuration file %2 does not exist "
                         "(%3 makes the demo database and its alias)")
                          .arg(alias, file, demoCommand()),
                      alias);

    const std::unique_ptr<QSettings> config = openConfig(file, alias);
    QSettings &settings = *config;
    if (!settings.childGroups().contains(alias))
        throw DbError(tr("alias '%1' is not defined in %2 (%3 makes the demo database and its alias)")
                          .arg(alias, file, demoCommand()),
                      alias);

    settings.beginGroup(alias);
    AliasSettings result;
    result.name = alias;
    result.configFile = QFileInfo(file).absoluteFilePath();
    result.driver = readText(settings, QStringLiteral("driver")).toLower();
    result.database = readText(settings, QStringLiteral("database"));
    result.host = readText(settings, QStringLiteral("host"));
    result.user = readText(settings, QStringLiteral("user"));
    result.options = readText(settings, QStringLiteral("options"));
    const QString port = readText(settings, QStringLiteral("port"));
    const QString lockTimeout = readText(settings, QStringLiteral("lock_timeout"));
    settings.endGroup();

    const QStringList knownDrivers = EngineTable::drivers();
    if (!knownDrivers.contains(result.driver))
        throw DbError(tr("alias '%1' names an unknown driver '%2' (known: %3)")
                          .arg(alias, result.driver, knownDrivers.join(QStringLiteral(", "))),
                      alias);
    if (result.database.isEmpty())
        throw DbError(tr("alias '%1' names no database").arg(alias), alias);
    if (!port.isEmpty()) {
        bool ok = false;
        result.port = port.toInt(&ok);
        if (!ok || result.port <= 0 || result.port > 65535)
            throw DbError(tr("alias '%1' has an invalid port '%2'").arg(alias, port), alias);
    }
    if (!lockTimeout.isEmpty()) {
        bool ok = false;
        result.lockTimeoutSeconds = lockTimeout.toInt(&ok);
        if (!ok || result.lockTimeoutSeconds <= 0 || result.lockTimeoutSeconds > maxLockTimeoutSeconds)
            throw DbError(tr("alias '%1' has an invalid lock_timeout '%2' (whole seconds from 1 to %3)")
                              .arg(alias, lockTimeout, QString::number(maxLockTimeoutSeconds)),
                          alias);
    }
    const std::unique_ptr<Client> client = EngineTable::clientFor(result.driver);
    if (client && client->databaseIsFileBesideConfig(result) && QDir::isRelativePath(result.database))
        result.database = QFileInfo(result.configFile).absoluteDir().absoluteFilePath(result.database);
    return result;
}
