#pragma once

#include "SnapshotReader.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class Connection;
class PeerQuery;

// Where the rows of a plain scan of one PostgreSQL table are, inside the
// read snapshot a result holds: how many of the snapshot's rows each stretch
// of the table's heap holds (BlocksPerStretch blocks of it).
//
// Such a scan gives the table's rows in the order they lie in the file (the
// session turns synchronized scans off). So the result's row p lies in the
// stretch where the running total passes p. A page is then read by a TID
// range scan from that stretch's first tuple, skipping at most that
// stretch's rows, wherever the page is.
//
// The snapshot keeps every row it shows where it is: no vacuum may move or
// remove a row an open snapshot can see, and rows others add or change
// meanwhile are invisible to it.
//
// Counting the stretches is one pass over the table, as a count(*) is, and it
// is the result's count too. A large table is counted in parts at once, one
// by this connection and one by a peer connection in the same snapshot (see
// PeerQuery) for each worker the server's own parallel count would take.
// The index costs 8 bytes a stretch (about 0.01% of the table).
//
// Once the result's count is known (a count(*) in the same snapshot), the
// stretches at the end are counted back from the last one instead, as far
// as a page near the end needs: that places Last's rows and the pages
// before them without the pass.
//
// A session's first count costs more than a count(*) does: the ranges read
// every block through the server's shared buffers, and the kernel charges
// a session for each page of that memory it touches first, where a plain
// scan of a large table goes through a small ring of buffers. Later counts
// in the same session (the program keeps one while its window is open) do
// not pay it again.
//
// Only statements of the form `SELECT columns FROM table` on an ordinary
// table (or materialized view) qualify, and only when the server plans them
// as one sequential scan (no inheritance children, no partitions).
class HeapBlockIndex
{
public:
    // From this size on (8 MB of 8 kB blocks, where the server's own
    // parallel scans start) a second connection pays for itself, and a
    // further one each time the table is three times as large.
    static constexpr qint64 ParallelBlocks = 1024;
    // Each count over a TID range costs the server a scan's set-up, so the
    // count is cheaper the fewer ranges it has, and a page is slower the more
    // rows it skips. With eight blocks (64 kB) to a range the count costs
    // about what a plain count(*) does (with one block to a range, three
    // times as much), and a page skips a fraction of a millisecond's rows.
    static constexpr qint64 BlocksPerStretch = 8;

    // An index for `statement`, or nullptr when it does not qualify. Throws DbError.
    static std::unique_ptr<HeapBlockIndex> forPlainTableScan(Connection &connection, const QString &statement);
    ~HeapBlockIndex();

    // Counts the rows of every stretch in one statement; the result's number
    // of rows. Throws DbError.
    qint64 count();
    bool counted() const { return !m_rowsBefore.empty(); }

    // The result's number of rows, counted in the same snapshot otherwise.
    void learnRowCount(qint64 rows) { m_knownRows = rows; }
    std::optional<qint64> knownRows() const { return m_knownRows; }
    // Whether the page from result row `start` is placed: the table is
    // counted, or the page lies in the stretches counted back from the end.
    bool places(qint64 start) const;
    // Counts stretches back from the end until they hold result row `start`,
    // when the result's count is known and `start` lies within `reach` rows
    // of what is placed; whether the page is placed now. Throws DbError.
    bool placeNearEnd(qint64 start, qint64 reach);

    // `count` rows from result row `start` (fewer past the end); only where
    // places() says so. Throws DbError.
    std::vector<ResultRow> rows(qint64 start, int count);

private:
    // Stretches `first` to `last`, counted by a peer or (without one) here.
    struct Share
    {
        qint64 first = 0;
        qint64 last = 0;
        std::unique_ptr<PeerQuery> peer;
    };

    // A stretch, and the rows of the result in the stretches before it.
    struct Place
    {
        qint64 stretch = 0;
        qint64 rowsBefore = 0;
    };

    HeapBlockIndex(Connection &connection, QString statement, QString table);
    qint64 tableBlocks();
    QString stretchCounts(qint64 first, qint64 last) const;
    std::vector<Share> shareOut();
    void countHere(qint64 first, qint64 last, qint64 *stretchRows);
    void takeCounts(qint64 first, qint64 last, const QString &counts, qint64 *stretchRows) const;
    qint64 peersFor(qint64 blocks);
    std::unique_ptr<PeerQuery> askPeer(QString &snapshot, const QString &statement);
    void countBackTo(qint64 first);
    qint64 placedFromRow() const;
    std::optional<Place> placeOf(qint64 start) const;

    Connection &m_connection;
    QString m_statement;
    QString m_table; // schema-qualified and quoted, as the server names it
    std::vector<qint64> m_rowsBefore; // rows of the result in the stretches before stretch i
    qint64 m_rowCount = 0;
    qint64 m_lastStretch = -1;
    std::optional<qint64> m_knownRows;
    std::vector<Place> m_endPlaces; // the stretches counted back from the end, in file order
};
