/*
 * Runs one administration command per call: run() matches the word and the number of arguments,
 * hands over to the method for it, and turns a DbError that escapes into a message on the error
 * stream and status 1. The demo command settles the configuration file first, then makes or reuses
 * the database, and adds the alias last, so the alias is written for a database already in place.
 * The check command connects with the console prompt installed, prints each finding with its
 * mending, and shuts the registry down before the verdict.
 */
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

QString usageText()
{
    return DbEngineTool::tr("usage: dbengine aliases\n"
                            "       dbengine demo [FILE]\n"
                            "       dbengine check ALIAS\n"
                            "\n"
                            "  aliases      list the aliases and the configuration file that defines them\n"
                            "  demo [FILE]  create the demo database (by default under $XDG_DATA_HOME/dbengine)\n"
                            "               and, when no alias [haksa] is defined, the alias for it;\n"
                            "               nothing that exists is ever overwritten\n"
                            "  check ALIAS  check that the alias holds what the program needs;\n"
                            "               exit status 0 only when it does\n");
}

QString describe(const AliasSettings &settings)
{
    // A host turns "grades" into "grades on db1", a port above 0 into "grades on db1:5432";
    // without a host the database stands alone and the port is not shown.
    QString where = settings.database;
    if (!settings.host.isEmpty())
        where = DbEngineTool::tr("%1 on %2").arg(where, settings.host + (settings.port > 0 ? QStringLiteral(":") + QString::number(settings.port) : QString()));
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
    // value(0) gives an empty string for an empty list; that matches no command, so a call without
    // arguments ends in usage() with status 2.
    const QString command = arguments.value(0);
    try {
        if (command == QLatin1String("aliases") && arguments.size() == 1)
            return listAliases();
        // An empty FILE is refused as wrong usage, because makeDemo() reads an empty name as the
        // default place: `demo ""` would otherwise build a database there.
        if (command == QLatin1String("demo") && arguments.size() <= 2 && (arguments.size() == 1 || !arguments[1].isEmpty()))
            return makeDemo(arguments.value(1));
        if (command == QLatin1String("check") && arguments.size() == 2)
            return check(arguments[1]);
        if (command == QLatin1String("--help") || command == QLatin1String("-h") || command == QLatin1String("help")) {
            m_out << usageText();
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
    m_err << usageText();
    return 2;
}

int DbEngineTool::listAliases()
{
    const QString file = AliasConfig::configFilePath();
    if (!QFileInfo(file).isFile()) {
        m_out << tr("No alias is defined: the configuration file %1 does not exist.").arg(file) << Qt::endl
              << tr("%1 makes the demo database and its alias.").arg(AliasConfig::demoCommand()) << Qt::endl;
        return 0;
    }
    m_out << tr("Aliases defined in %1:").arg(file) << Qt::endl;
    const QStringList names = AliasConfig::aliasNames();
    for (const QString &name : names) {
        m_out << "  " << name << "  ";
        // Each alias is looked up under a try of its own, so an unusable section is told on its
        // own line and the aliases after it are still listed.
        try {
            m_out << describe(AliasConfig::lookup(name)) << Qt::endl;
        } catch (const DbError &error) {
            m_out << tr("(unusable: %1)").arg(error.engineMessage()) << Qt::endl;
        }
    }
    if (names.isEmpty())
        m_out << "  " << tr("(none)") << Qt::endl;
    return 0;
}

// Without FILE it makes the demo only while no alias [haksa] exists, and
// takes a database left at the default place as it is. With FILE it always
// makes a new database there, and the alias only while none exists.
int DbEngineTool::makeDemo(const QString &file)
{
    // Read before anything is written: it decides both the early return below and whether
    // addDemoAlias() runs at the end.
    const bool aliasDefined = AliasConfig::aliasNames().contains(demoAlias);
    const QString configFile = AliasConfig::configFilePath();
    // Asked before the database is made, so the command stops while nothing has been created yet.
    if (configFile.isEmpty()) {
        m_err << "dbengine: " << tr("DBENGINE_CONFIG is set but empty; unset it or name the engine's configuration file")
              << Qt::endl;
        return 1;
    }
    if (aliasDefined && file.isEmpty()) {
        m_out << tr("The alias [%1] is already defined in %2; nothing was changed.").arg(demoAlias, configFile)
              << Qt::endl;
        return 0;
    }
    // Made absolute because this path goes into the alias, where a relative one would depend on
    // the folder a later program is started from.
    const QString path = QFileInfo(file.isEmpty() ? AliasConfig::defaultDemoDatabasePath() : file).absoluteFilePath();
    // Only the default place takes over an existing file. A FILE named by the user goes on to
    // DemoDatabase::create(), which refuses a path that exists.
    if (file.isEmpty() && QFileInfo::exists(path)) {
        m_out << tr("Using the existing database %1").arg(path) << Qt::endl;
    } else {
        const QString demoFolder = DemoDatabase::findDemoFolder();
        if (demoFolder.isEmpty()) {
            m_err << "dbengine: " << tr("the demo files (share/tblcreate/demo) are not installed") << Qt::endl;
            return 1;
        }
        QString error;
        if (!DemoDatabase::create(path, demoFolder, &error)) {
            m_err << "dbengine: " << error << Qt::endl;
            return 1;
        }
        m_out << tr("Created the demo database %1").arg(path) << Qt::endl;
    }

    if (aliasDefined) {
        m_out << tr("The alias [%1] is already defined in %2 and was left as it is.").arg(demoAlias, configFile)
              << Qt::endl;
        return 0;
    }
    QString error;
    const QString target = addDemoAlias(path, &error);
    if (target.isEmpty()) {
        m_err << "dbengine: " << error << Qt::endl;
        return 1;
    }
    m_out << tr("Added the alias [%1] for %2 to %3").arg(demoAlias, path, target) << Qt::endl;
    return 0;
}

// The engine reads one file only. An alias goes into the file it reads, unless
// that is a system-wide one: then into the user's own file, which starts as a
// copy of the system file so that its aliases stay visible.
QString DbEngineTool::addDemoAlias(const QString &databasePath, QString *error)
{
    const QString readFile = AliasConfig::configFilePath();
    // A file named through the environment stays the target whatever it is, even when it does not
    // exist yet: appendSqlite() opens it for writing and so makes it.
    const bool named = qEnvironmentVariableIsSet("DBENGINE_CONFIG");
    QString target = readFile;
    if (!named && QFileInfo::exists(readFile) && readFile != AliasConfig::userConfigFilePath()) {
        target = AliasConfig::userConfigFilePath();
        // The copy is made only while the user's file is missing; one that exists just gets the
        // new section appended.
        if (!QFileInfo::exists(target)
            && (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(readFile, target))) {
            // A copy that broke off half way must go: on the next run it would exist and be taken
            // for the user's complete file.
            QFile::remove(target);
            *error = tr("cannot copy %1 to %2").arg(readFile, target);
            return {};
        }
    }
    if (!AliasSection::appendSqlite(target, demoAlias, databasePath, error))
        return {};
    return target;
}

int DbEngineTool::check(const QString &alias)
{
    // Installed before the connection is asked for, so that a password needed while connecting is
    // asked for on the console.
    ConnectionRegistry::setLoginPrompt(&ConsoleLogin::ask);
    Connection &connection = ConnectionRegistry::connectionFor(alias);
    const AliasSettings &settings = connection.settings();
    m_out << tr("Alias %1: %2, defined in %3").arg(alias, describe(settings), settings.configFile) << Qt::endl;

    const QList<AliasCheck::Finding> findings = AliasCheck(connection).run();
    int failed = 0;
    for (const AliasCheck::Finding &finding : findings) {
        if (finding.ok()) {
            m_out << tr("ok       %1").arg(finding.subject) << Qt::endl;
            continue;
        }
        ++failed;
        m_out << tr("WRONG    %1: %2").arg(finding.subject, finding.problem) << Qt::endl;
        for (const QString &mending : finding.mending)
            m_out << tr("  mend:  %1").arg(mending) << Qt::endl;
    }
    // `connection` and `settings` are references obtained from the registry, so nothing after this
    // line may use them; the findings are values of their own.
    ConnectionRegistry::shutDown();
    if (failed == 0) {
        m_out << tr("The alias %1 is ready.").arg(alias) << Qt::endl;
        return 0;
    }
    m_out << tr("The alias %1 is not ready: %2 of %3 checks failed.")
                 .arg(alias, QString::number(failed), QString::number(findings.size()))
          << Qt::endl;
    return 1;
}
