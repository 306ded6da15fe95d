#include "AliasConfig.h"

#include "DbError.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace {
const char configEnvironmentVariable[] = "DBENGINE_CONFIG";
const QString systemConfigFile = QStringLiteral("/etc/xdg/dbengine/aliases.ini");
const QStringList knownDrivers = {QStringLiteral("sqlite"), QStringLiteral("postgresql"), QStringLiteral("mariadb"),
                                  QStringLiteral("mysql"), QStringLiteral("odbc")};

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

QString AliasConfig::userConfigFilePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/dbengine/aliases.ini");
}

QString AliasConfig::configFilePath()
{
    if (!configOverride().isEmpty())
        return configOverride();
    if (qEnvironmentVariableIsSet(configEnvironmentVariable))
        return qEnvironmentVariable(configEnvironmentVariable);
    const QString userFile = userConfigFilePath();
    if (QFileInfo::exists(userFile) || !QFileInfo::exists(systemConfigFile))
        return userFile;
    return systemConfigFile;
}

AliasSettings AliasConfig::lookup(const QString &alias)
{
    const QString file = configFilePath();
    if (!QFileInfo(file).isFile())
        throw DbError(QStringLiteral("alias '%1' is not defined: the engine's configuration file %2 does not exist")
                          .arg(alias, file),
                      alias);

    QSettings settings(file, QSettings::IniFormat);
    if (settings.status() == QSettings::FormatError)
        throw DbError(QStringLiteral("the engine's configuration file %1 is not a valid INI file "
                                     "(comments start with ';', not '#')")
                          .arg(file),
                      alias);
    if (settings.status() != QSettings::NoError)
        throw DbError(QStringLiteral("the engine's configuration file %1 cannot be read").arg(file), alias);
    if (!settings.childGroups().contains(alias))
        throw DbError(QStringLiteral("alias '%1' is not defined in %2").arg(alias, file), alias);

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
    settings.endGroup();

    if (!knownDrivers.contains(result.driver))
        throw DbError(QStringLiteral("alias '%1' names an unknown driver '%2' (known: %3)")
                          .arg(alias, result.driver, knownDrivers.join(QStringLiteral(", "))),
                      alias);
    if (result.database.isEmpty())
        throw DbError(QStringLiteral("alias '%1' names no database").arg(alias), alias);
    if (!port.isEmpty()) {
        bool ok = false;
        result.port = port.toInt(&ok);
        if (!ok || result.port <= 0 || result.port > 65535)
            throw DbError(QStringLiteral("alias '%1' has an invalid port '%2'").arg(alias, port), alias);
    }
    if (result.driver == QLatin1String("sqlite") && QDir::isRelativePath(result.database))
        result.database = QFileInfo(result.configFile).absoluteDir().absoluteFilePath(result.database);
    return result;
}
