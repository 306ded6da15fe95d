#pragma once

#include "SnapshotReader.h"

#include <QString>
#include <memory>
#include <vector>

class Connection;

// Where the rows of a plain scan of one SQLite table are: the rowid of every
// Spacing-th row of the result, learnt while walking the table to reach a
// far page the first time. A page is then read from the nearest known rowid
// on, so a jump anywhere before the farthest place reached costs one page
// and at most Spacing skipped rows, and a jump beyond it walks on only from
// there.
//
// A table whose rowids run without a gap (filled in one go and never
// thinned, as most tables are) needs no walk: once the count is known, two
// look-ups at the ends of the table show it, and the row at place p then has
// the first rowid plus p.
//
// Positions only hold while the table does not change, so an index is kept
// inside a read snapshot (WAL), or, where a reader may hold no snapshot
// between reads (rollback journal), only while the file's change stamp says
// no other connection has written. Only statements of the form
// `SELECT columns FROM table` on a table with rowids qualify: their rows
// are the table's rows in rowid order, one for one.
class PositionIndex : public SnapshotReader
{
public:
    static constexpr int Spacing = 4096;

    // An index for `statement`, or nullptr when it does not qualify.
    static std::unique_ptr<PositionIndex> forPlainTableScan(Connection &connection, const QString &statement);

    std::vector<ResultRow> rows(qint64 start, int count, QStringList *columnNames = nullptr) override;

    // The result's number of rows, counted by the caller: tells whether the
    // rowids run without a gap.
    void learnRowCount(qint64 rows) override;

private:
    friend class ResultSetInspector; // the tests' view of how rows are placed
    qint64 indexedPositions() const { return m_denseRows > 0 ? m_denseRows : qint64(m_keys.size()) * Spacing; }

    PositionIndex(Connection &connection, QString statement, QString table, QString key);
    void extendTo(qint64 position);
    void walk(qint64 entries);
    QString keyAfter(const QString &key, qint64 skipped) const;

    Connection &m_connection;
    QString m_statement;
    QString m_table; // quoted
    QString m_key;   // the table's rowid, qualified with the table
    std::vector<qint64> m_keys; // m_keys[i] is the rowid of result row i * Spacing
    bool m_complete = false; // the walk reached the end of the table
    qint64 m_firstDenseKey = 0;
    qint64 m_denseRows = 0;  // > 0: result row p has rowid m_firstDenseKey + p
};
