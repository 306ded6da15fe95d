#include "MariaDbKeyReader.h"

#include "Connection.h"
#include "ResultSet.h"
#include "SqlText.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace {
QString unquoted(const QString &name)
{
    if (name.size() >= 2 && name.front() == QLatin1Char('"') && name.back() == QLatin1Char('"'))
        return name.mid(1, name.size() - 2);
    return name;
}

// An empty result gives an empty list, which the caller takes as no such table or no primary key.
QStringList column(QSqlQuery query, int index)
{
    QStringList values;
    while (query.next())
        values << query.value(index).toString();
    query.finish();
    return values;
}

// Whether the server reads the statement by one scan of the table's
// clustered primary key, which gives the rows in the key's order.
bool readsInKeyOrder(Connection &connection, const QString &statement)
{
    // Exactly one plan row may come back: a second step makes the list longer and fails the
    // comparison. A full scan has a NULL key, which reads as "ALL/"; a scan of a secondary index
    // names that index and is turned down, since its rows come in another order.
    QSqlQuery plan = connection.select(QStringLiteral("EXPLAIN ") + statement);
    const QSqlRecord record = plan.record();
    const int type = record.indexOf(QStringLiteral("type"));
    const int key = record.indexOf(QStringLiteral("key"));
    QStringList steps;
    while (plan.next())
        steps << plan.value(type).toString() + QLatin1Char('/') + plan.value(key).toString();
    plan.finish();
    return steps == QStringList{QStringLiteral("ALL/")} || steps == QStringList{QStringLiteral("index/PRIMARY")};
}
} // namespace

std::unique_ptr<MariaDbKeyReader> MariaDbKeyReader::forPlainTableScan(Connection &connection, const QString &statement)
{
    const QString table = SqlText::plainSelectTable(statement);
    if (table.isEmpty())
        return nullptr;
    // The name is a plain one (letters, digits, underscores), so it stands
    // in a string literal as it is.
    const QString name = QLatin1Char('\'') + unquoted(table) + QLatin1Char('\'');
    const QStringList engine = column(
        connection.select(QStringLiteral("SELECT ENGINE FROM information_schema.TABLES "
                                         "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ")
                          + name),
        0);
    if (engine != QStringList{QStringLiteral("InnoDB")})
        return nullptr;
    // SEQ_IN_INDEX order matters for a key of several columns: sorting and the row comparison in
    // rows() both go by it.
    QStringList keyColumns = column(
        connection.select(QStringLiteral("SELECT COLUMN_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = "
                                         "DATABASE() AND INDEX_NAME = 'PRIMARY' AND TABLE_NAME = ")
                          + name + QStringLiteral(" ORDER BY SEQ_IN_INDEX")),
        0);
    if (keyColumns.isEmpty() || !readsInKeyOrder(connection, statement))
        return nullptr;
    for (QString &key : keyColumns)
        key = SqlText::delimitedName(key);
    return std::unique_ptr<MariaDbKeyReader>(new MariaDbKeyReader(connection, statement, keyColumns));
}

// m_table is worked out from m_statement, not from the moved-from parameter, so m_statement must
// stay declared before it.
MariaDbKeyReader::MariaDbKeyReader(Connection &connection, QString statement, QStringList keyColumns)
    : m_connection(connection)
    , m_statement(std::move(statement))
    , m_table(SqlText::plainSelectTable(m_statement))
    , m_keyColumns(std::move(keyColumns))
{
}

// The key's columns, each followed by `direction` (" DESC") when given.
QString MariaDbKeyReader::keyList(const QString &direction) const
{
    return m_keyColumns.join(direction + QStringLiteral(", ")) + direction;
}

// `count` rows after the first `skipped` in the key's order, or in its
// reverse order with " DESC".
QString MariaDbKeyReader::offsetPage(const QString &direction, qint64 skipped, int count) const
{
    return m_statement + QStringLiteral("\nORDER BY ") + keyList(direction) + QStringLiteral(" LIMIT ")
        + QString::number(count) + QStringLiteral(" OFFSET ") + QString::number(skipped);
}

// One pass over the primary key: a session variable numbers the rows as the
// server reads them in the key's order, and every Spacing-th key comes back.
void MariaDbKeyReader::walk()
{
    m_connection.select(QStringLiteral("SET @tblcreate_row := -1")).finish();
    QSqlQuery keys = m_connection.select(QStringLiteral("SELECT ") + keyList() + QStringLiteral(" FROM ") + m_table
                                         + QStringLiteral(" FORCE INDEX (PRIMARY) WHERE (@tblcreate_row := "
                                                          "@tblcreate_row + 1) % ")
                                         + QString::number(Spacing) + QStringLiteral(" = 0 ORDER BY ") + keyList());
    m_keys = ResultSet::readRows(m_connection, keys, int(m_keyColumns.size()));
    keys.finish();
    QSqlQuery counted = m_connection.select(QStringLiteral("SELECT @tblcreate_row + 1"));
    m_rowCount = counted.next() ? counted.value(0).toLongLong() : 0;
    counted.finish();
    m_walked = true;
}

std::vector<ResultRow> MariaDbKeyReader::rows(qint64 start, int count, QStringList *columnNames)
{
    if (!m_walked) {
        if (start < NearEndRows)
            return read(offsetPage(QString(), start, count), {}, columnNames);
        if (m_rowCount && start >= *m_rowCount - NearEndRows)
            return fromTheEnd(start, count, columnNames);
        walk();
    }
    if (start >= *m_rowCount)
        return {};
    return fromNearestKey(start, count, columnNames);
}

// The rows read backwards along the key from the last one, and turned round.
std::vector<ResultRow> MariaDbKeyReader::fromTheEnd(qint64 start, int count, QStringList *columnNames)
{
    const qint64 end = qMin(start + count, *m_rowCount);
    if (end <= start)
        return {};
    std::vector<ResultRow> result =
        read(offsetPage(QStringLiteral(" DESC"), *m_rowCount - end, int(end - start)), {}, columnNames);
    std::reverse(result.begin(), result.end());
    return result;
}

std::vector<ResultRow> MariaDbKeyReader::fromNearestKey(qint64 start, int count, QStringList *columnNames)
{
    // Whole numbers (most keys) stand in the statement as they are, so the
    // page is one round trip; any other value is bound to a placeholder.
    const ResultRow &key = m_keys[size_t(start / Spacing)];
    QStringList placeholders;
    QVariantList values;
    for (const QVariant &value : key) {
        bool whole = false;
        const qlonglong number = value.toLongLong(&whole);
        if (whole && value.toString() == QString::number(number)) {
            placeholders << QString::number(number);
        } else {
            placeholders << QStringLiteral("?");
            values << value;
        }
    }
    return read(m_statement + QStringLiteral("\nWHERE (") + keyList() + QStringLiteral(") >= (")
                    + placeholders.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY ") + keyList()
                    + QStringLiteral(" LIMIT ") + QString::number(count) + QStringLiteral(" OFFSET ")
                    + QString::number(start % Spacing),
                values, columnNames);
}

std::vector<ResultRow> MariaDbKeyReader::read(const QString &statement, const QVariantList &values,
                                              QStringList *columnNames)
{
    QSqlQuery page = m_connection.select(statement, values);
    const QSqlRecord record = page.record();
    // Names are appended, and come from the result's description, so a page without rows still
    // gives them.
    if (columnNames)
        for (int column = 0; column < record.count(); ++column)
            *columnNames << record.fieldName(column);
    std::vector<ResultRow> result = ResultSet::readRows(m_connection, page, record.count());
    page.finish();
    return result;
}
