#include "DbEngineTool.h"

#include "AliasCheck.h"
#include "AliasConfig.h"
#include "AliasSection.h"
#include "Connection.h"
#include "ConnectionRegistry.h"
#include "ConsoleLogin.h"
#include "DbError.h"
#include "DemoDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {
const QString demoAlias = QStringLiteral("haksa");

const char usageText[] = "usage: dbengine aliases\n"
                         "       dbengine demo [FILE]\n"
                         "       dbengine check ALIAS\n"
                         "\n"
                         "  aliases      list the aliases and the configuration file that defines them\n"
                         "  demo [FILE]  create the demo database (by default under $XDG_DATA_HOME/dbengine)\n"
                         "               and, when no alias [haksa] is defined, the alias for it;\n"
                         "               nothing that exists is ever overwritten\n"
                         "  check ALIAS  check that the alias holds what the program needs;\n"
                         "               exit status 0 only when it does\n";

QString describe(const AliasSettings &settings)
{
    QString where = settings.database;
    if (!settings.host.isEmpty())
        where += QStringLiteral(" on ") + settings.host
            + (settings.port > 0 ? QStringLiteral(":") + QString::number(settings.port) : QString());
    return settings.driver + QLatin1Char(' ') + where;
}
} // namespace

DbEngineTool::DbEngineTool()
    : m_out(stdout)
    , m_err(stderr)
{
}

int DbEngineTool::run(const QStringList &arguments)
{
    const QString command = arguments.value(0);
    try {
        if (command == QLatin1String("aliases") && arguments.size() == 1)
            return listAliases();
        if (command == QLatin1String("demo") && arguments.size() <= 2 && (arguments.size() == 1 || !arguments[1].isEmpty()))
            return makeDemo(arguments.value(1));
        if (command == QLatin1String("check") && arguments.size() == 2)
            return check(arguments[1]);
        if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
            m_out << usageText;
            return 0;
        }
    } catch (const DbError &error) {
        m_err << "dbengine: " << error.engineMessage() << Qt::endl;
        return 1;
    }
    return usage();
}

int DbEngineTool::usage()
{
    m_err << usageText;
    return 2;
}

int DbEngineTool::listAliases()
{
    const QString file = AliasConfig::configFilePath();
    if (!QFileInfo(file).isFile()) {
        m_out << "No alias is defined: the configuration file " << file << " does not exist." << Qt::endl
              << AliasConfig::demoCommand() << " makes the demo database and its alias." << Qt::endl;
        return 0;
    }
    m_out << "Aliases defined in " << file << ":" << Qt::endl;
    const QStringList names = AliasConfig::aliasNames();
    for (const QString &name : names) {
        m_out << "  " << name << "  ";
        try {
            m_out << describe(AliasConfig::lookup(name)) << Qt::endl;
        } catch (const DbError &error) {
            m_out << "(unusable: " << error.engineMessage() << ")" << Qt::endl;
        }
    }
    if (names.isEmpty())
        m_out << "  (none)" << Qt::endl;
    return 0;
}

// Without FILE it makes the demo only while no alias [haksa] exists, and
// takes a database left at the default place as it is. With FILE it always
// makes a new database there, and the alias only while none exists.
int DbEngineTool::makeDemo(const QString &file)
{
    const bool aliasDefined = AliasConfig::aliasNames().contains(demoAlias);
    const QString configFile = AliasConfig::configFilePath();
    if (configFile.isEmpty()) {
        m_err << "dbengine: DBENGINE_CONFIG is set but empty; unset it or name the engine's configuration file"
              << Qt::endl;
        return 1;
    }
    if (aliasDefined && file.isEmpty()) {
        m_out << "The alias [" << demoAlias << "] is already defined in " << configFile << "; nothing was changed."
              << Qt::endl;
        return 0;
    }
    const QString path = QFileInfo(file.isEmpty() ? AliasConfig::defaultDemoDatabasePath() : file).absoluteFilePath();
    if (file.isEmpty() && QFileInfo::exists(path)) {
        m_out << "Using the existing database " << path << Qt::endl;
    } else {
        const QString demoFolder = DemoDatabase::findDemoFolder();
        if (demoFolder.isEmpty()) {
            m_err << "dbengine: the demo files (share/tblcreate/demo) are not installed" << Qt::endl;
            return 1;
        }
        QString error;
        if (!DemoDatabase::create(path, demoFolder, &error)) {
            m_err << "dbengine: " << error << Qt::endl;
            return 1;
        }
        m_out << "Created the demo database " << path << Qt::endl;
    }

    if (aliasDefined) {
        m_out << "The alias [" << demoAlias << "] is already defined in " << configFile << " and was left as it is."
              << Qt::endl;
        return 0;
    }
    QString error;
    const QString target = addDemoAlias(path, &error);
    if (target.isEmpty()) {
        m_err << "dbengine: " << error << Qt::endl;
        return 1;
    }
    m_out << "Added the alias [" << demoAlias << "] for " << path << " to " << target << Qt::endl;
    return 0;
}

// The engine reads one file only. An alias goes into the file it reads, unless
// that is a system-wide one: then into the user's own file, which starts as a
// copy of the system file so that its aliases stay visible.
QString DbEngineTool::addDemoAlias(const QString &databasePath, QString *error)
{
    const QString readFile = AliasConfig::configFilePath();
    const bool named = qEnvironmentVariableIsSet("DBENGINE_CONFIG");
    QString target = readFile;
    if (!named && QFileInfo::exists(readFile) && readFile != AliasConfig::userConfigFilePath()) {
        target = AliasConfig::userConfigFilePath();
        if (!QFileInfo::exists(target)
            && (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(readFile, target))) {
            QFile::remove(target);
            *error = QStringLiteral("cannot copy %1 to %2").arg(readFile, target);
            return {};
        }
    }
    if (!AliasSection::appendSqlite(target, demoAlias, databasePath, error))
        return {};
    return target;
}

int DbEngineTool::check(const QString &alias)
{
    ConnectionRegistry::setLoginPrompt(&ConsoleLogin::ask);
    Connection &connection = ConnectionRegistry::connectionFor(alias);
    const AliasSettings &settings = connection.settings();
    m_out << "Alias " << alias << ": " << describe(settings) << ", defined in " << settings.configFile << Qt::endl;

    const QList<AliasCheck::Finding> findings = AliasCheck(connection).run();
    int failed = 0;
    for (const AliasCheck::Finding &finding : findings) {
        if (finding.ok()) {
            m_out << "ok       " << finding.subject << Qt::endl;
            continue;
        }
        ++failed;
        m_out << "WRONG    " << finding.subject << ": " << finding.problem << Qt::endl;
        for (const QString &mending : finding.mending)
            m_out << "  mend:  " << mending << Qt::endl;
    }
    ConnectionRegistry::shutDown();
    if (failed == 0) {
        m_out << "The alias " << alias << " is ready." << Qt::endl;
        return 0;
    }
    m_out << "The alias " << alias << " is not ready: " << failed << " of " << findings.size()
          << " checks failed." << Qt::endl;
    return 1;
}
