/*
 * Reads the server's name limit once on connecting, then lists relations and predicts refusals for
 * length.
 */
#include "PostgresChecker.h"

#include <QSqlQuery>

PostgresChecker::PostgresChecker(const NativeConnection &connection)
    : DatabaseChecker(connection)
{
    QSqlQuery query(db());
    // If this query fails the limit stays 0, and ownRefusal() then predicts no refusal.
    if (query.exec(QStringLiteral("SHOW max_identifier_length")) && query.next())
        m_limitBytes = query.value(0).toInt();
}

DatabaseChecker::Relations PostgresChecker::relations()
{
    return relationsOf(QStringLiteral(
        "SELECT n.nspname, c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = "
        "c.relnamespace WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f') AND n.nspname NOT LIKE 'pg\\_t%'"));
}

QString PostgresChecker::ownRefusal(const QString &name) const
{
    // Counts UTF-8 bytes, not characters: with a limit of 63, 21 Hangul syllables fit and 22 (66
    // bytes) do not.
    if (m_limitBytes > 0 && name.toUtf8().size() > m_limitBytes)
        return QStringLiteral("bytes long");
    return {};
}
