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
// transaction turns synchronized scans off). So the result's row p lies in the
// stretch where the running total passes p. A page is then read by a TID
// range scan from that stretch's first tuple, skipping at most that
// stretch's rows, wherever the page is.
//
// The snapshot keeps every row it shows where it is: no vacuum may move or
// remove a row an open snapshot can see, and rows others add or change
// meanwhile are invisible to it.
//
// The stretches are counted as far as a page needs, from the start of the
// table or (once the result's count is known, a count(*) in the same
// snapshot) back from its end, whichever lies nearer the page: Last's rows
// and the pages near them cost a stretch or two, a jump an eighth of the way
// down an eighth of a pass. Where what is left between the two counted ends
// is no more than a count covers, the count takes it all, so after a few
// jumps every stretch is counted and every page is one read; all counts
// together are one pass over the table, as a count(*) is. A large count is
// made in parts at once, one by this connection and one by a peer
// connection in the same snapshot (see PeerQuery) for each worker the
// server's own parallel count of that many blocks would take. The index
// costs 8 bytes a stretch (about 0.01% of the table).
//
// A block costs a count by ranges more than it costs a count(*): the ranges
// read every block into the server's shared buffers, putting out what was
// there (where a plain scan of a large table goes through a small ring of
// buffers), and the kernel charges a session, each new peer among them, for
// each page of that memory it touches first. On a 1M-row table whose blocks
// were not in those buffers, a count of all of it took 2.5 times as long as
// the server's count(*); counting only as far as a page needs is what keeps
// a jump within the count's time.
//
// Only statements of the form `SELECT columns FROM table` on an ordinary
// table (or materialized view) qualify, and only when the server plans them
// as one sequential scan (no inheritance children, no partitions).
class HeapBlockIndex
{
public:
    // From a count of this many blocks on (8 MB of 8 kB blocks, where the
    // server's own parallel scans start) a second connection pays for
    // itself, and a further one each time the count is three times as large.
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

    // The result's number of rows, counted in the same snapshot otherwise.
    void learnRowCount(qint64 rows) { m_knownRows = rows; }
    std::optional<qint64> knownRows() const { return m_knownRows; }
    // The result's number of rows once every stretch is counted.
    std::optional<qint64> countedRows() const;
    // The rows of the result that the counts place, from both ends.
    qint64 placedRows() const;
    // The rows counted from the start, and the first one the count back
    // from the end places (the result's count when none); the latter only
    // once the count is known.
    qint64 rowsFromStart() const { return m_startRows; }
    qint64 placedFromEnd() const;

    // Whether the page from result row `start` is placed (rows past the end
    // are: they are none).
    bool places(qint64 start) const;
    // Counts stretches from the start or back from the end, whichever is
    // nearer, until result row `start` is placed. Throws DbError.
    void place(qint64 start);
    // Whether the counts fit each other and the result's count; in one
    // snapshot they always do.
    bool consistent() const { return m_consistent; }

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

    HeapBlockIndex(Connection &connection, QString statement, QString table, qint64 blocks);
    QString stretchCounts(qint64 first, qint64 last) const;
    std::vector<qint64> countStretches(qint64 first, qint64 last);
    std::vector<Share> shareOut(qint64 first, qint64 last);
    void countHere(qint64 first, qint64 last, qint64 *stretchRows);
    void takeCounts(qint64 first, qint64 last, const QString &counts, qint64 *stretchRows) const;
    qint64 peersFor(qint64 blocks);
    std::unique_ptr<PeerQuery> askPeer(const QString &statement);
    bool wholeTableCounted() const;
    qint64 firstUncounted() const { return qint64(m_startPlaces.size()); }
    qint64 lastUncounted() const;
    qint64 stretchesFor(qint64 rows, qint64 counted) const;
    void countForwardTo(qint64 start);
    void countBackTo(qint64 start);
    std::optional<Place> placeOf(qint64 start) const;

    Connection &m_connection;
    QString m_statement;
    QString m_table; // schema-qualified and quoted, as the server names it
    qint64 m_lastStretch; // the table's size is read once: the snapshot's rows stay where they are
    std::optional<qint64> m_knownRows;
    std::vector<qint64> m_startPlaces; // rows of the result in the stretches before stretch i, from the start
    qint64 m_startRows = 0;            // rows of the result in the stretches counted from the start
    std::vector<Place> m_endPlaces;    // the stretches counted back from the end, in file order
    bool m_consistent = true;
    // What the transaction the index lives in keeps once it is asked.
    QString m_exportedSnapshot;
    std::optional<qint64> m_workersAllowed;
    bool m_jitTurnedOff = false;
};
