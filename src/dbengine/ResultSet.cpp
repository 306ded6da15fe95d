#include "ResultSet.h"

#include "Connection.h"
#include "SqlText.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <optional>

namespace {
std::vector<ResultRow> readRows(QSqlQuery &query, int columns)
{
    std::vector<ResultRow> rows;
    while (query.next()) {
        ResultRow row(columns);
        for (int column = 0; column < columns; ++column)
            row[column] = query.value(column);
        rows.push_back(std::move(row));
    }
    return rows;
}
} // namespace

ResultSet::ResultSet(Connection &connection, const QString &statement, int firstRows)
    : m_connection(connection)
    , m_statement(SqlText::withoutTrailingTerminators(statement))
{
    m_connection.checkStatement(statement);
    QSqlQuery query = m_connection.select(pageStatement(0, firstRows));
    const QSqlRecord record = query.record();
    for (int column = 0; column < record.count(); ++column)
        m_columnNames << record.fieldName(column);
    m_firstRows = readRows(query, int(m_columnNames.size()));
    query.finish();
}

// The statement becomes a subquery, so the engine itself skips to the page;
// the line break keeps a trailing comment from swallowing the parenthesis.
QString ResultSet::pageStatement(qint64 start, int count) const
{
    // One arg() call for all three: a chained one would read a "%2" inside the
    // statement (a table named t%2) as its own placeholder.
    return QStringLiteral("SELECT * FROM (\n%1\n) AS paged_result LIMIT %2 OFFSET %3")
        .arg(m_statement, QString::number(count), QString::number(start));
}

std::vector<ResultRow> ResultSet::rows(qint64 start, int count)
{
    QSqlQuery query = m_connection.select(pageStatement(start, count));
    std::vector<ResultRow> result = readRows(query, int(m_columnNames.size()));
    query.finish();
    return result;
}

qint64 ResultSet::rowCount()
{
    QSqlQuery query = m_connection.select(QStringLiteral("SELECT count(*) FROM (\n%1\n) AS counted_result").arg(m_statement));
    const qint64 count = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    return count;
}

ResultSet::Tail ResultSet::tail(qint64 alignment, int count)
{
    const bool backwards = isPlainTableScan();
    // Two full passes (the count, then the far page) share one mapping of the
    // file; a single pass is quicker without: a cold mapping costs more than it saves.
    const std::optional<Connection::MappedReads> mapped =
        backwards ? std::nullopt : std::make_optional<Connection::MappedReads>(m_connection);
    Tail result;
    result.rowCount = rowCount();
    // Start at a multiple of `alignment`, so the caller can keep the rows in its pages.
    const qint64 wanted = qMax<qint64>(0, result.rowCount - count);
    result.start = alignment > 0 ? wanted / alignment * alignment : wanted;
    const int tailRows = int(result.rowCount - result.start);
    result.rows = backwards ? lastRowsBackwards(tailRows) : rows(result.start, tailRows);
    return result;
}

// An unordered query that SQLite answers by one pass over one table (or
// index) gives its rows in that table's order, and SQLite can walk the same
// table backwards: the last rows then come first, without a pass over all
// the others.
bool ResultSet::isPlainTableScan()
{
    if (m_connection.settings().driver != QLatin1String("sqlite") || SqlText::containsKeyword(m_statement, QStringLiteral("ORDER")))
        return false;
    QSqlQuery plan = m_connection.select(QStringLiteral("EXPLAIN QUERY PLAN ") + pageStatement(0, 1));
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toString();
    plan.finish();
    static const QRegularExpression tableScan(QStringLiteral("^SCAN \\S+$"));
    return steps.size() == 1 && tableScan.match(steps.first()).hasMatch();
}

std::vector<ResultRow> ResultSet::lastRowsBackwards(int count)
{
    m_connection.execute(QStringLiteral("PRAGMA reverse_unordered_selects = 1"));
    std::vector<ResultRow> result;
    try {
        result = rows(0, count);
    } catch (...) {
        m_connection.execute(QStringLiteral("PRAGMA reverse_unordered_selects = 0"));
        throw;
    }
    m_connection.execute(QStringLiteral("PRAGMA reverse_unordered_selects = 0"));
    std::reverse(result.begin(), result.end());
    return result;
}
