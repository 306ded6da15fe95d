/*
 * Makes a SQLite demo database with the project's script, points the engine at a configuration
 * beside it, and answers queries through short-lived connections of its own. The constructor
 * writes the configuration even when the script failed; that failure is kept through setError()
 * and printed as a warning. Each change of configuration shuts the connection registry down before
 * the new override is set.
 */
#include "TestDatabase.h"

#include "AliasConfig.h"
#include "ConnectionRegistry.h"
#include "SourceTree.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

TestDatabase::TestDatabase()
{
    ConnectionRegistry::shutDown();
    QProcess maker;
    maker.start(SourceTree::root() + QStringLiteral("/scripts/make-demo-db"), {databasePath()});
    if (maker.waitForFinished(60000) && maker.exitStatus() == QProcess::NormalExit && maker.exitCode() == 0) {
        setMade();
    } else {
        setError(QStringLiteral("the demo database could not be made"));
        qWarning("demo maker failed: %s", maker.readAllStandardError().constData());
    }
    writeConfig(QStringLiteral("[haksa]\ndriver = sqlite\ndatabase = haksa.db\n"));
}

TestDatabase::~TestDatabase()
{
    // Runs before m_folder is destroyed, so the registry is shut down while the files still exist.
    ConnectionRegistry::shutDown();
    AliasConfig::setConfigFileOverride(QString());
}

void TestDatabase::writeConfig(const QString &iniText) const
{
    QFile file(configPath());
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(iniText.toUtf8());
    file.close();
    ConnectionRegistry::shutDown();
    AliasConfig::setConfigFileOverride(configPath());
}

bool TestDatabase::exec(const QString &statements, QString *error) const
{
    return withDirectConnection(databasePath(), [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        bool ok = true;
        // The SQLite driver takes one statement per exec(), hence the split; a semicolon inside a
        // literal or a trigger body would split it too.
        for (const QString &statement : statements.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (statement.trimmed().isEmpty() || query.exec(statement))
                continue;
            // Later failures leave the first one's text in place.
            if (ok && error)
                *error = query.lastError().text();
            ok = false;
        }
        return ok;
    });
}

qint64 TestDatabase::count(const QString &queryText) const
{
    return withDirectConnection(databasePath(), [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        // -1 stands for a failed query or no row, as opposed to a count of 0.
        return query.exec(queryText) && query.next() ? query.value(0).toLongLong() : qint64(-1);
    });
}

QStringList TestDatabase::tables() const
{
    return withDirectConnection(databasePath(), [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        QStringList names;
        query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        while (query.next())
            names << query.value(0).toString();
        names.sort();
        return names;
    });
}

NativeConnection TestDatabase::nativeConnection() const
{
    NativeConnection connection;
    connection.driver = QStringLiteral("QSQLITE");
    connection.database = databasePath();
    connection.options = busyTimeout();
    return connection;
}
