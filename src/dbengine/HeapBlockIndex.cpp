#include "HeapBlockIndex.h"

#include "Connection.h"
#include "ResultSet.h"
#include "SqlText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <algorithm>

namespace {
QVariant firstValue(QSqlQuery query)
{
    const QVariant value = query.next() ? query.value(0) : QVariant();
    query.finish();
    return value;
}

// The table's first block of chunk `n` (an SQL expression) as a tuple id.
QString chunkStart(const QString &n)
{
    return QStringLiteral("format('(%s,0)', ") + n + QStringLiteral(" * ")
        + QString::number(HeapBlockIndex::BlocksPerChunk) + QStringLiteral(")::tid");
}

// The first block after chunk `n`; after the last chunk, the first block
// number no table reaches. A bound of the same form for every chunk keeps
// each count a TID range scan.
QString chunkEnd(const QString &n, qint64 lastChunk)
{
    return QStringLiteral("format('(%s,0)', CASE WHEN ") + n + QStringLiteral(" = ") + QString::number(lastChunk)
        + QStringLiteral(" THEN 4294967295 ELSE (") + n + QStringLiteral(" + 1) * ")
        + QString::number(HeapBlockIndex::BlocksPerChunk) + QStringLiteral(" END)::tid");
}

// Whether the server reads the statement by one sequential scan of one
// relation and nothing else: no Append over inheritance children or
// partitions, no subquery. A filter on the scan (row security) is fine: the
// index reads through the same statement, so it meets the same filter.
bool plannedAsOneTableScan(Connection &connection, const QString &statement)
{
    const QJsonDocument plan =
        QJsonDocument::fromJson(firstValue(connection.select(QStringLiteral("EXPLAIN (FORMAT JSON) ") + statement))
                                    .toString()
                                    .toUtf8());
    const QJsonObject top = plan.array().at(0).toObject().value(QStringLiteral("Plan")).toObject();
    return top.value(QStringLiteral("Node Type")).toString() == QLatin1String("Seq Scan")
        && !top.contains(QStringLiteral("Plans")) && !top.contains(QStringLiteral("InitPlan"));
}
} // namespace

std::unique_ptr<HeapBlockIndex> HeapBlockIndex::forPlainTableScan(Connection &connection, const QString &statement)
{
    if (connection.settings().driver != QLatin1String("postgresql"))
        return nullptr;
    const QString table = SqlText::plainSelectTable(statement);
    if (table.isEmpty())
        return nullptr;
    // The name is a plain one (letters, digits, underscores, perhaps quoted),
    // so it stands in a string literal as it is, and the server resolves it
    // there as it does in the statement.
    const QString kind =
        firstValue(connection.select(QStringLiteral("SELECT relkind FROM pg_catalog.pg_class WHERE oid = "
                                                    "pg_catalog.to_regclass('")
                                     + table + QStringLiteral("')")))
            .toString();
    if (kind != QLatin1String("r") && kind != QLatin1String("m"))
        return nullptr;
    if (!plannedAsOneTableScan(connection, statement))
        return nullptr;
    return std::unique_ptr<HeapBlockIndex>(new HeapBlockIndex(connection, statement, table));
}

HeapBlockIndex::HeapBlockIndex(Connection &connection, QString statement, QString table)
    : m_connection(connection)
    , m_statement(std::move(statement))
    , m_table(std::move(table))
{
}

// Every block that holds a row the snapshot sees existed when the snapshot
// began, so the file's size now covers them all; the last chunk is left open
// all the same.
qint64 HeapBlockIndex::lastChunk()
{
    const qint64 blocks =
        firstValue(m_connection.select(QStringLiteral("SELECT pg_catalog.pg_relation_size(pg_catalog.to_regclass('")
                                       + m_table
                                       + QStringLiteral("')) / pg_catalog.current_setting('block_size')::bigint")))
            .toLongLong();
    return qMax<qint64>(0, blocks - 1) / BlocksPerChunk;
}

// One statement: for each chunk a count over a TID range of the table, so
// the pass over the table is one, without the rows leaving the server.
qint64 HeapBlockIndex::count()
{
    if (counted())
        return m_rowCount;
    const qint64 last = lastChunk();
    const QString n = QStringLiteral("chunk.n");
    QSqlQuery chunks = m_connection.select(
        QStringLiteral("SELECT chunk.n, (SELECT count(*) FROM (\n") + m_statement + QStringLiteral("\nWHERE ctid >= ")
        + chunkStart(n) + QStringLiteral(" AND ctid < ") + chunkEnd(n, last)
        + QStringLiteral(") AS chunk_rows) FROM pg_catalog.generate_series(0::bigint, ") + QString::number(last)
        + QStringLiteral(") AS chunk(n) ORDER BY chunk.n"));
    std::vector<qint64> rowsBefore;
    rowsBefore.reserve(size_t(last + 1));
    qint64 total = 0;
    while (chunks.next()) {
        rowsBefore.push_back(total);
        total += chunks.value(1).toLongLong();
    }
    chunks.finish();
    m_rowsBefore = std::move(rowsBefore);
    m_rowCount = total;
    return total;
}

std::vector<HeapBlockIndex::Row> HeapBlockIndex::rows(qint64 start, int count, int columns)
{
    if (start >= m_rowCount || m_rowsBefore.empty())
        return {};
    // The last chunk that starts at or before `start` (empty chunks are passed over).
    const auto after = std::upper_bound(m_rowsBefore.begin(), m_rowsBefore.end(), start);
    const qint64 chunk = qint64(after - m_rowsBefore.begin()) - 1;
    QSqlQuery page = m_connection.select(m_statement + QStringLiteral("\nWHERE ctid >= ")
                                         + chunkStart(QString::number(chunk)) + QStringLiteral(" LIMIT ")
                                         + QString::number(count) + QStringLiteral(" OFFSET ")
                                         + QString::number(start - m_rowsBefore[size_t(chunk)]));
    std::vector<Row> result = ResultSet::readRows(page, columns);
    page.finish();
    return result;
}
