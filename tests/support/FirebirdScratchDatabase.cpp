#include "FirebirdScratchDatabase.h"

#include "AliasConfig.h"
#include "Client.h"
#include "ConnectionRegistry.h"
#include "EngineTable.h"
#include "SourceTree.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {
QByteArray readDemoFile(const QString &name)
{
    QFile file(SourceTree::root() + QStringLiteral("/demo/firebird/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

FirebirdScratchDatabase::FirebirdScratchDatabase()
{
    ConnectionRegistry::shutDown();
    const QByteArray script = readDemoFile(QStringLiteral("schema.sql")) + "\n" + readDemoFile(QStringLiteral("data.sql"));
    QString failure;
    if (EngineTable::clientFor(QStringLiteral("firebird"))->createDatabaseFile(databasePath(), script, &failure))
        setMade();
    else
        setError(QStringLiteral("the Firebird demo database could not be made: ") + failure);
    writeConfig(QStringLiteral("[haksa]\ndriver = firebird\ndatabase = haksa.fdb\n"));
}

FirebirdScratchDatabase::~FirebirdScratchDatabase()
{
    ConnectionRegistry::shutDown();
    AliasConfig::setConfigFileOverride(QString());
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
    QString failure;
    const bool ok = nativeConnection().run(&failure, [&](QSqlDatabase &db) {
        bool allRan = true;
        for (const QString &statement : statements.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (statement.trimmed().isEmpty())
                continue;
            QSqlQuery query(db);
            if (query.exec(statement))
                continue;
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
    return failure.isEmpty() ? answer : -1;
}

QStringList FirebirdScratchDatabase::tables() const
{
    return nativeConnection().run(nullptr, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        QStringList names;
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
    return connection;
}
