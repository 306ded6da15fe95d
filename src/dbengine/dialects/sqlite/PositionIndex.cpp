/*
 * Finds the rows of a plain single-table scan by rowid, so that a far page need not be reached by
 * skipping everything before it. The factory forPlainTableScan asks SQLite itself whether a
 * statement qualifies and picks a usable rowid name. After that rows() turns a result position
 * into a starting key, either by arithmetic when the rowids have no gap or from sampled keys that
 * extendTo() and walk() collect on demand. learnRowCount() can switch from the second way to the
 * first, after which the samples are dropped.
 */
#include "PositionIndex.h"

#include "Connection.h"
#include "ResultSet.h"
#include "SqlText.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
QString quotedName(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Drains one column and finishes the query, so no read stays open on the connection between the
// checks below.
QStringList lines(QSqlQuery query, int column)
{
    QStringList values;
    while (query.next())
        values << query.value(column).toString();
    query.finish();
    return values;
}
} // namespace

std::unique_ptr<PositionIndex> PositionIndex::forPlainTableScan(Connection &connection, const QString &statement)
{
    QString table = SqlText::plainSelectTable(statement);
    if (table.isEmpty())
        return nullptr;
    table.remove(QLatin1Char('"'));
    // SQLite reads it as one pass over that very table in rowid order (not a
    // view of that name, not over an index), ...
    const QStringList plan = lines(connection.select(QStringLiteral("EXPLAIN QUERY PLAN ") + statement), 3);
    // Any other plan gives another row order or several steps: "SCAN t USING COVERING INDEX i"
    // fails this comparison, since its rows come in index order and a rowid would not tell their
    // place.
    if (plan.size() != 1 || plan.first().compare(QStringLiteral("SCAN ") + table, Qt::CaseInsensitive) != 0)
        return nullptr;
    const QStringList kind =
        lines(connection.select(QStringLiteral("SELECT type FROM sqlite_schema WHERE name = '") + table
                                + QStringLiteral("' COLLATE NOCASE")),
              0);
    if (kind != QStringList{QStringLiteral("table")})
        return nullptr;
    // ... and the table has rowids under a name that no column of it takes.
    const QStringList columns =
        lines(connection.select(QStringLiteral("PRAGMA table_info(") + quotedName(table) + QLatin1Char(')')), 1);
    const QStringList rowidNames = {QStringLiteral("rowid"), QStringLiteral("_rowid_"), QStringLiteral("oid")};
    for (const QString &rowid : rowidNames) {
        // A column called rowid hides the real one, so the next name is tried; a table with such a
        // column is read through _rowid_.
        if (columns.contains(rowid, Qt::CaseInsensitive))
            continue;
        const QString key = quotedName(table) + QLatin1Char('.') + rowid;
        try {
            // LIMIT 0 makes SQLite resolve the name without reading a row.
            lines(connection.select(QStringLiteral("SELECT ") + key + QStringLiteral(" FROM ") + quotedName(table)
                                    + QStringLiteral(" LIMIT 0")),
                  0);
        } catch (const std::exception &) {
            return nullptr; // WITHOUT ROWID
        }
        return std::unique_ptr<PositionIndex>(new PositionIndex(connection, statement, quotedName(table), key));
    }
    // Columns take all three names, which leaves no way to address the rowid.
    return nullptr;
}

PositionIndex::PositionIndex(Connection &connection, QString statement, QString table, QString key)
    : m_connection(connection)
    , m_statement(std::move(statement))
    , m_table(std::move(table))
    , m_key(std::move(key))
{
}

std::vector<ResultRow> PositionIndex::rows(qint64 start, int count, QStringList *columnNames)
{
    qint64 firstKey = 0;
    qint64 skipped = 0;
    if (m_denseRows > 0) {
        // Past the end there is nothing to query, and columnNames is left as it was.
        if (start >= m_denseRows)
            return {};
        firstKey = m_firstDenseKey + start;
    } else {
        extendTo(start);
        // For start 10000 the entry is 2 (row 8192) and 1808 rows remain to be skipped; the
        // remainder stays below Spacing.
        const qint64 entry = start / Spacing;
        if (entry >= qint64(m_keys.size()))
            return {}; // past the end
        firstKey = m_keys[size_t(entry)];
        skipped = start - entry * Spacing;
    }
    // The condition can simply be appended because a qualifying statement is a bare SELECT from
    // one table. The line break keeps a trailing comment from swallowing it, and ORDER BY holds
    // the rows to the order in which the keys were sampled.
    QSqlQuery query = m_connection.select(m_statement + QStringLiteral("\nWHERE ") + m_key + QStringLiteral(" >= ")
                                          + QString::number(firstKey) + QStringLiteral(" ORDER BY ") + m_key
                                          + QStringLiteral(" LIMIT ") + QString::number(count)
                                          + QStringLiteral(" OFFSET ") + QString::number(skipped));
    const QSqlRecord record = query.record();
    if (columnNames)
        for (int column = 0; column < record.count(); ++column)
            *columnNames << record.fieldName(column);
    std::vector<ResultRow> result = ResultSet::readRows(m_connection, query, record.count());
    query.finish();
    return result;
}

void PositionIndex::learnRowCount(qint64 rows)
{
    // Once the rowids are known to be dense there is nothing more to learn, and an empty result
    // has no ends to look up.
    if (m_denseRows > 0 || rows <= 0)
        return;
    // Each end in a query of its own: SQLite looks up a lone min() or max()
    // in the table's tree, but scans the whole table for the two together.
    QSqlQuery ends = m_connection.select(QStringLiteral("SELECT (SELECT min(") + m_key + QStringLiteral(") FROM ")
                                         + m_table + QStringLiteral("), (SELECT max(") + m_key
                                         + QStringLiteral(") FROM ") + m_table + QLatin1Char(')'));
    if (ends.next() && !ends.value(0).isNull()) {
        const qint64 first = ends.value(0).toLongLong();
        const qint64 last = ends.value(1).toLongLong();
        // Unsigned: the span of the widest rowids does not fit a signed number.
        if (quint64(last) - quint64(first) + 1 == quint64(rows)) {
            // Rowids are distinct integers, so the span equals the count only without gaps: 5 to
            // 14 with 10 rows is dense, 5 to 15 with 10 rows is not.
            m_firstDenseKey = first;
            m_denseRows = rows;
            // rows() no longer looks at the samples from here on.
            m_keys.clear();
            m_keys.shrink_to_fit();
        }
    }
    ends.finish();
}

void PositionIndex::extendTo(qint64 position)
{
    const qint64 entry = position / Spacing;
    // Each walk adds a key or sets m_complete, so the loop ends. Position 10000 with no keys yet
    // asks for three: rows 0, 4096 and 8192.
    while (!m_complete && qint64(m_keys.size()) <= entry)
        walk(entry + 1 - qint64(m_keys.size()));
}

// The rowid `skipped` rows after `key` (a subquery).
QString PositionIndex::keyAfter(const QString &key, qint64 skipped) const
{
    // The comparison already leaves out the key itself, hence the offset of one less: 4095 gives
    // the 4096th row after it. With fewer rows left the subquery yields NULL.
    return QStringLiteral("(SELECT ") + m_key + QStringLiteral(" FROM ") + m_table + QStringLiteral(" WHERE ") + m_key
        + QStringLiteral(" > ") + key + QStringLiteral(" ORDER BY ") + m_key + QStringLiteral(" LIMIT 1 OFFSET ")
        + QString::number(skipped - 1) + QLatin1Char(')');
}

// Learns up to `entries` more keys in one statement: SQLite steps from key to
// key inside itself, skipping Spacing rows at a time without handing them out.
void PositionIndex::walk(qint64 entries)
{
    // The first key has no predecessor to step from, so it is read on its own and counts as one of
    // the entries asked for.
    if (m_keys.empty()) {
        QSqlQuery first = m_connection.select(QStringLiteral("SELECT ") + m_key + QStringLiteral(" FROM ") + m_table
                                              + QStringLiteral(" ORDER BY ") + m_key + QStringLiteral(" LIMIT 1"));
        const bool any = first.next();
        if (any)
            m_keys.push_back(first.value(0).toLongLong());
        first.finish();
        if (!any) {
            m_complete = true;
            return;
        }
        if (--entries <= 0)
            return;
    }
    const QString from = QString::number(m_keys.back());
    // n counts the keys found and k carries the latest one into the next step. The recursion stops
    // after the requested number or after the first NULL.
    QSqlQuery keys = m_connection.select(
        QStringLiteral("WITH RECURSIVE position_keys(n, k) AS (SELECT 1, ") + keyAfter(from, Spacing)
        + QStringLiteral(" UNION ALL SELECT n + 1, ") + keyAfter(QStringLiteral("position_keys.k"), Spacing)
        + QStringLiteral(" FROM position_keys WHERE k IS NOT NULL AND n < ") + QString::number(entries)
        + QStringLiteral(") SELECT k FROM position_keys"));
    while (keys.next()) {
        // Fewer than Spacing rows, or none, follow the last key. They are still reached from it by
        // OFFSET: 5000 rows leave keys for rows 0 and 4096 only.
        if (keys.value(0).isNull()) {
            m_complete = true;
            break;
        }
        m_keys.push_back(keys.value(0).toLongLong());
    }
    keys.finish();
}
