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
#include <optional>

namespace {
const char configEnvironmentVariable[] = "DBENGINE_CONFIG";
const QString configFileName = QStringLiteral("dbengine/aliases.ini");
// A day: waiting longer for another session's lock is waiting for ever.
const int maxLockTimeoutSeconds = 86400;

// A function-local static is built on first use, so it is ready even for a call made while other
// statics are still being initialised.
QString &configOverride()
{
    static QString path;
    return path;
}

// QSettings' INI reader turns an unquoted value with commas ("a,b", as a
// host or port list is written) into a list; such a value is read back as
// the user wrote it, with its commas.
QString readText(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(',')).trimmed();
    return value.toString().trimmed();
}

// Connect options are ';'-separated for the drivers, and ';' starts a comment
// in the file, so an unquoted "a=1, b=2" means two options; a piece without
// '=' belongs to the value before it ("port=5432,5433").
QString readOptions(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    if (value.userType() != QMetaType::QStringList)
        return value.toString().trimmed();
    QString options;
    for (const QString &piece : value.toStringList()) {
        if (options.isEmpty())
            options = piece;
        else
            options += (piece.contains(QLatin1Char('=')) ? QLatin1Char(';') : QLatin1Char(',')) + piece;
    }
    return options.trimmed();
}

// "5432" or "5432,5433"; nothing when a piece is no port.
std::optional<QList<int>> portsOf(const QString &text)
{
    QList<int> ports;
    for (const QString &piece : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int port = piece.trimmed().toInt(&ok);
        if (!ok || port <= 0 || port > 65535)
            return std::nullopt;
        ports << port;
    }
    return ports;
}
} // namespace

void AliasConfig::setConfigFileOverride(const QString &path)
{
    // An empty path takes the override away again, since the search tests it for emptiness.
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
    // Being set is enough: the variable's value is returned without a check that the file exists,
    // and the folders are not searched.
    if (qEnvironmentVariableIsSet(configEnvironmentVariable))
        return qEnvironmentVariable(configEnvironmentVariable);
    // The user's folder first, then $XDG_CONFIG_DIRS (default /etc/xdg) in their order.
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QString userFile = userConfigFilePath();
    // The first entry is dropped because the user's file is tested separately, through a path that
    // already ignores a relative XDG setting.
    if (!folders.isEmpty())
        folders.removeFirst(); // the user's own, as QStandardPaths::writableLocation gives it
    if (QFileInfo::exists(userFile))
        return userFile;
    for (const QString &folder : qAsConst(folders)) {
        const QString file = folder + QLatin1Char('/') + configFileName;
        if (QFileInfo::exists(file))
            return file;
    }
    // With no file found anywhere, the user's path is still returned, so an error message can name
    // a definite place.
    return userFile;
}

namespace {
// The configuration file, checked and opened; throws DbError (naming `alias`) when it cannot be used.
std::unique_ptr<QSettings> openConfig(const QString &file, const QString &alias)
{
    // QSettings reports no error for a file that does not exist, so callers check for the file
    // before they come here.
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
    // No configuration file simply means no aliases here, while a lookup treats the same case as
    // an error. A directory at that path counts as no file.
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
    result.options = readOptions(settings, QStringLiteral("options"));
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
        const std::optional<QList<int>> ports = portsOf(port);
        if (!ports)
            throw DbError(tr("alias '%1' has an invalid port '%2'").arg(alias, port), alias);
        result.ports = *ports;
        if (result.ports.size() == 1)
            result.port = result.ports.first();
    }
    if (!lockTimeout.isEmpty()) {
        bool ok = false;
        result.lockTimeoutSeconds = lockTimeout.toInt(&ok);
        if (!ok || result.lockTimeoutSeconds <= 0 || result.lockTimeoutSeconds > maxLockTimeoutSeconds)
            throw DbError(tr("alias '%1' has an invalid lock_timeout '%2' (whole seconds from 1 to %3)")
                              .arg(alias, lockTimeout, QString::number(maxLockTimeoutSeconds)),
                          alias);
    }
    // What `database` names (a file beside this one, a database on a server) is the engine's to read.
    if (const std::unique_ptr<Client> client = EngineTable::clientFor(result.driver, alias))
        result.database = client->resolvedDatabase(result, QFileInfo(result.configFile).absolutePath());
    return result;
}
