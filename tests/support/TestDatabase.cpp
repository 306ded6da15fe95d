#include "TestDatabase.h"

#include "AliasConfig.h"
#include "ConnectionRegistry.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>


QString TestDatabase::sourceDir()
{
    const QString fromEnvironment = qEnvironmentVariable("TBLCREATE_SOURCE_DIR");
    return fromEnvironment.isEmpty() ? QStringLiteral(TBLCREATE_SOURCE_DIR_FALLBACK) : fromEnvironment;
}

TestDatabase::TestDatabase()
{
    ConnectionRegistry::shutDown();
    QProcess maker;
    maker.start(sourceDir() + QStringLiteral("/scripts/make-demo-db"), {databasePath()});
    m_valid = maker.waitForFinished(60000) && maker.exitStatus() == QProcess::NormalExit && maker.exitCode() == 0;
    if (!m_valid)
        qWarning("demo maker failed: %s", maker.readAllStandardError().constData());
    writeConfig(QStringLiteral("[haksa]\ndriver = sqlite\ndatabase = haksa.db\n"));
}

TestDatabase::~TestDatabase()
{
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

void TestDatabase::exec(const QString &statements) const
{
    withDirectConnection(databasePath(), [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        for (const QString &statement : statements.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!statement.trimmed().isEmpty())
                query.exec(statement);
        return true;
    });
}

qint64 TestDatabase::count(const QString &queryText) const
{
    return withDirectConnection(databasePath(), [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        return query.exec(queryText) && query.next() ? query.value(0).toLongLong() : qint64(-1);
    });
}

bool TestDatabase::tableExists(const QString &name) const
{
    return withDirectConnection(databasePath(), [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"));
        query.addBindValue(name);
        return query.exec() && query.next() && query.value(0).toInt() == 1;
    });
}
