/*
 * Pages through one table's rows by seeking on its primary key instead of skipping from the top.
 * forPlainTableScan() puts the statement through its checks and hands out a reader only if they
 * pass. From then on rows() reads early pages by offset, until walk() has filled m_keys and
 * m_rowCount together; after that every page starts from a sampled key. The samples stay right
 * only while the connection keeps showing the same rows, so the caller's snapshot must outlive the
 * reader's use.
 */
#include "MariaDbKeyReader.h"

#include "Connection.h"
#include "ResultSet.h"
#include "SqlText.h"

#include <QSqlQuery>
#include <QSqlRecord>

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

QString MariaDbKeyReader::keyList() const
{
    return m_keyColumns.join(QStringLiteral(", "));
}

std::optional<qint64> MariaDbKeyReader::walkedRowCount()
{
    if (!m_rowCount)
        walk();
    return m_rowCount;
}

// One pass over the primary key: a session variable numbers the rows as the
// server reads them in the key's order, and every Spacing-th key comes back.
void MariaDbKeyReader::walk()
{
    // Starting at -1 numbers the first row 0, so it is sampled too. With 600 rows the keys of rows
    // 0, 256 and 512 come back and the variable ends at 599, a count of 600; an empty table leaves
    // -1, a count of 0.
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
}

std::vector<ResultRow> MariaDbKeyReader::rows(qint64 start, int count, QStringList *columnNames)
{
    if (!m_rowCount && start < NearStartRows)
        return read(m_statement + QStringLiteral("\nORDER BY ") + keyList() + QStringLiteral(" LIMIT ")
                        + QString::number(count) + QStringLiteral(" OFFSET ") + QString::number(start),
                    {}, columnNames);
    if (!m_rowCount)
        walk();
    // Also keeps the index into m_keys in range: there is a key for every started group of Spacing
    // rows.
    if (start >= *m_rowCount)
        return {};
    // Whole numbers (most keys) stand in the statement as they are, so the
    // page is one round trip; any other value is bound to a placeholder.
    const ResultRow &key = m_keys[size_t(start / Spacing)];
    QStringList placeholders;
    QVariantList values;
    for (const QVariant &value : key) {
        bool whole = false;
        const qlonglong number = value.toLongLong(&whole);
        // The text must match as well, because conversion alone would round 12.5 to 13 and seek to
        // the wrong key.
        if (whole && value.toString() == QString::number(number)) {
            placeholders << QString::number(number);
        } else {
            placeholders << QStringLiteral("?");
            values << value;
        }
    }
    // Row 1000 starts from m_keys[3], the key of row 768, and skips 232 rows. The comparison
    // includes the sampled row itself, which is the page's first when the remainder is 0.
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
