/*
 * Runs SQL over one uniquely named Qt connection that lives as long as the object. Each method
 * fetches the connection by name through db() instead of keeping a handle.
 */
#include "DatabaseChecker.h"

#include <QSqlQuery>
#include <QUuid>

DatabaseChecker::DatabaseChecker(const NativeConnection &connection)
    : m_connectionName(QStringLiteral("fuzz-checker:") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    connection.open(m_connectionName, &m_error);
}

DatabaseChecker::~DatabaseChecker()
{
    // This temporary handle dies with the statement, so it no longer uses the connection when
    // removeDatabase runs.
    db().close();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase DatabaseChecker::db() const
{
    // False keeps the lookup from reopening a connection that is closed or failed to open.
    return QSqlDatabase::database(m_connectionName, false);
}

QString DatabaseChecker::quoted(QString name)
{
    // Inner quotes are doubled, so a"b becomes "a""b" and stays one identifier.
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

DatabaseChecker::Relations DatabaseChecker::relationsOf(const QString &query)
{
    Relations found;
    QSqlQuery result(db());
    result.exec(query);
    // After a failed query next() is false at once, giving an empty set.
    while (result.next())
        found.insert({result.value(0).toString(), result.value(1).toString()});
    return found;
}

QString DatabaseChecker::reference(const Relation &table) const
{
    return quoted(table.first) + QLatin1Char('.') + quoted(table.second);
}

qint64 DatabaseChecker::rows(const Relation &table)
{
    QSqlQuery query(db());
    // -1 means the count failed; an empty table gives 0.
    if (!query.exec(QStringLiteral("SELECT count(*) FROM ") + reference(table))
        || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

void DatabaseChecker::drop(const Relation &table)
{
    QSqlQuery(db()).exec(QStringLiteral("DROP TABLE ") + reference(table));
}

qint64 DatabaseChecker::joinRows()
{
    QSqlQuery query(db());
    query.exec(QStringLiteral("SELECT count(*) FROM \"Enrollment\" E INNER JOIN \"Student\" S ON (E.SNo = S.SNo)"));
    return query.next() ? query.value(0).toLongLong() : -1;
}
