/*
 * Makes a demo database in a Firebird file, either embedded in a temporary folder or on the test
 * server, and points the engine's configuration at it for the object's lifetime. The constructor
 * picks the route from its server pointer; both routes load the same schema and data, switch the
 * file to asynchronous writes and end by writing the alias. The query helpers go round the engine:
 * each call opens its own QIBASE connection from nativeConnection() and drops it afterwards.
 * Failures while making the database are kept through setError(), not thrown.
 */
#include "FirebirdScratchDatabase.h"

#include "AliasConfig.h"
#include "Client.h"
#include "ConnectionRegistry.h"
#include "EngineTable.h"
#include "FirebirdTestServer.h"
#include "SourceTree.h"

#include <QFile>
#include <QProcess>
#include <QUuid>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// The scratch file writes without waiting for the disk (gfix -write async):
// a test's many small transactions would otherwise each wait for it. The
// password, if any, goes to gfix in its environment.
bool writeWithoutWaiting(const QString &target, const QString &user, const QString &password)
{
    // Starting from the system environment keeps PATH and the rest for gfix. With an empty user,
    // as in the embedded case, no login variables are added.
    QProcess gfix;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!user.isEmpty()) {
        environment.insert(QStringLiteral("ISC_USER"), user);
        environment.insert(QStringLiteral("ISC_PASSWORD"), password);
    }
    gfix.setProcessEnvironment(environment);
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-write"), QStringLiteral("async"), target});
    // False when gfix cannot start, runs past 60 seconds, crashes or exits with a non-zero code.
    return gfix.waitForFinished(60000) && gfix.exitStatus() == QProcess::NormalExit && gfix.exitCode() == 0;
}

QByteArray readDemoFile(const QString &name)
{
    // A file that cannot be opened gives an empty array, just as an empty file does.
    QFile file(SourceTree::root() + QStringLiteral("/demo/firebird/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// The embedded path is built from m_folder, so m_folder must stay declared before m_databasePath.
// On the server a random 32-digit name keeps databases in the shared folder apart.
FirebirdScratchDatabase::FirebirdScratchDatabase(const FirebirdTestServer *server)
    : m_server(server)
    , m_databasePath(server ? server->databaseFolder() + QStringLiteral("/haksa-")
                             + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".fdb")
                            : m_folder.filePath(QStringLiteral("haksa.fdb")))
{
    ConnectionRegistry::shutDown();
    if (m_server) {
        makeOnServer();
        return;
    }
    const QByteArray script = readDemoFile(QStringLiteral("schema.sql")) + "\n" + readDemoFile(QStringLiteral("data.sql"));
    QString failure;
    if (!EngineTable::clientFor(QStringLiteral("firebird"))->createDatabaseFile(databasePath(), script, &failure))
        setError(QStringLiteral("the Firebird demo database could not be made: ") + failure);
    else if (!writeWithoutWaiting(databasePath(), {}, {}))
        setError(QStringLiteral("gfix -write async failed on the Firebird demo database"));
    else
        setMade();
    // Written even after a failure, so the alias exists either way and the stored error tells
    // whether the database does.
    writeConfig(QStringLiteral("[haksa]\ndriver = firebird\ndatabase = haksa.fdb\n"));
}

FirebirdScratchDatabase::~FirebirdScratchDatabase()
{
    // Must come before the removal below, so that the engine's connections no longer hold the
    // file. The embedded file goes later, with m_folder.
    ConnectionRegistry::shutDown();
    AliasConfig::setConfigFileOverride(QString());
    if (m_server)
        QFile::remove(m_databasePath); // the server closed it with the last attachment
}

// The test user's password goes to isql-fb on its input, never on a command line.
void FirebirdScratchDatabase::makeOnServer()
{
    const QString target = QStringLiteral("%1/%2:%3").arg(m_server->hostAddress(), QString::number(m_server->port()),
                                                          m_databasePath);
    // Has to lead the script: isql-fb is started without a database and stays attached to the one
    // it creates here, where the schema and data then go.
    QByteArray script = QStringLiteral("CREATE DATABASE '%1' USER '%2' PASSWORD '%3' DEFAULT CHARACTER SET UTF8;\n")
                            .arg(target, m_server->user(), m_server->password())
                            .toUtf8();
    script += readDemoFile(QStringLiteral("schema.sql")) + "\n" + readDemoFile(QStringLiteral("data.sql"));
    QProcess isql;
    // With -b isql-fb stops at the first error and exits non-zero, which the exit code check below
    // relies on.
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"),
                                           QStringLiteral("UTF8")});
    isql.write(script);
    // The end of input is what lets isql-fb finish; without it the wait below would run into its
    // timeout.
    isql.closeWriteChannel();
    if (isql.waitForFinished(60000) && isql.exitStatus() == QProcess::NormalExit && isql.exitCode() == 0
        && writeWithoutWaiting(target, m_server->user(), m_server->password()))
        setMade();
    else
        setError(QStringLiteral("the Firebird demo database could not be made on the server: ")
                 + QString::fromUtf8(isql.readAllStandardError()));
    // The path stands alone here because host and port have keys of their own.
    writeConfig(QStringLiteral("[haksa]\ndriver = firebird\ndatabase = %1\nhost = %2\nport = %3\nuser = %4\n")
                    .arg(m_databasePath, m_server->hostAddress(), QString::number(m_server->port()), m_server->user()));
}

void FirebirdScratchDatabase::writeConfig(const QString &iniText) const
{
    QFile file(configPath());
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(iniText.toUtf8());
    file.close();
    ConnectionRegistry::shutDown();
    AliasConfig::setConfigFileOverride(configPath());
}

// Each statement in a transaction of QIBASE's own, committed after it.
bool FirebirdScratchDatabase::exec(const QString &statements, QString *error) const
{
    // Receives either the connection error from run() or the first statement's error from the
    // lambda.
    QString failure;
    const bool ok = nativeConnection().run(&failure, [&](QSqlDatabase &db) {
        bool allRan = true;
        // Splits at every semicolon, so no statement may contain one, not even in a literal or a
        // procedure body.
        for (const QString &statement : statements.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (statement.trimmed().isEmpty())
                continue;
            QSqlQuery query(db);
            if (query.exec(statement))
                continue;
            // Later statements still run after a failure, but only the first error is kept.
            if (allRan)
                failure = query.lastError().text();
            allRan = false;
        }
        return allRan;
    });
    if (!ok && error)
        *error = failure;
    return ok;
}

qint64 FirebirdScratchDatabase::count(const QString &queryText) const
{
    QString failure;
    const qint64 answer = nativeConnection().run(&failure, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        return query.exec(queryText) && query.next() ? query.value(0).toLongLong() : qint64(-1);
    });
    // When it cannot connect, run() returns a default 0, which would look like an empty table; the
    // failure text turns that into -1.
    return failure.isEmpty() ? answer : -1;
}

QStringList FirebirdScratchDatabase::tables() const
{
    return nativeConnection().run(nullptr, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        QStringList names;
        // TRIM drops the padding of Firebird's fixed-width system names, and the null RDB$VIEW_BLR
        // leaves views out.
        query.exec(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                  "WHERE RDB$SYSTEM_FLAG = 0 AND RDB$VIEW_BLR IS NULL"));
        while (query.next())
            names << query.value(0).toString();
        names.sort();
        return names;
    });
}

NativeConnection FirebirdScratchDatabase::nativeConnection() const
{
    NativeConnection connection;
    connection.driver = QStringLiteral("QIBASE");
    connection.database = databasePath();
    connection.options = QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");
    // Embedded, the host stays empty and the port -1, which NativeConnection::open() does not pass
    // on.
    if (m_server) {
        connection.host = m_server->hostAddress();
        connection.port = m_server->port();
        connection.user = m_server->user();
        connection.password = m_server->password();
    }
    return connection;
}
