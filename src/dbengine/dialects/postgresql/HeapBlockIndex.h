#pragma once

#include "SnapshotReader.h"

#include <QString>
#include <memory>
#include <vector>

class Connection;
class PeerQuery;

// Where the rows of a plain scan of one PostgreSQL table are, inside the
// read snapshot a result holds: how many of the snapshot's rows each run of
// BlocksPerChunk heap blocks holds. Such a scan gives the table's rows in
// the order they lie in the file (the session turns synchronized scans
// off), so the result's row p lies in the chunk where the running total
// passes p; a page is read by a TID range scan from that chunk's first
// block, skipping at most one chunk's rows, wherever the page is.
//
// Counting the chunks is one pass over the table, the same pass a count
// would make, and it is the result's count; a large table is counted in two
// halves at once, the second by a peer connection in the same snapshot (see
// PeerQuery), as the server's own parallel count would. Counted ahead,
// in the background, both halves go to peers. The snapshot keeps every row it
// shows where it is: no vacuum may move or remove a row an open snapshot
// can see, and rows others add or change meanwhile are invisible to it.
//
// Only statements of the form `SELECT columns FROM table` on an ordinary
// table (or materialized view) qualify, and only when the server plans them
// as one sequential scan (no inheritance children, no partitions).
class HeapBlockIndex
{
public:
    // One block to a chunk: a page read skips at most the rows of the block
    // it starts in. The index costs 8 bytes a block (0.1% of the table).
    static constexpr int BlocksPerChunk = 1;
    // From this size on (8 MB of 8 kB blocks, where the server's own
    // parallel scans start) a second connection pays for itself.
    static constexpr qint64 ParallelBlocks = 1024;

    // An index for `statement`, or nullptr when it does not qualify. Throws DbError.
    static std::unique_ptr<HeapBlockIndex> forPlainTableScan(Connection &connection, const QString &statement);
    // Peers still counting are stopped.
    ~HeapBlockIndex();

    // Has peers count the chunks in the background, in the same snapshot,
    // and returns at once; count() then takes their answers. Throws DbError.
    void countAhead();
    // Counts the rows of every chunk in one statement; the result's number
    // of rows. Throws DbError.
    qint64 count();
    bool counted() const { return !m_rowsBefore.empty(); }

    // `count` rows from result row `start` (fewer past the end); only once counted. Throws DbError.
    std::vector<ResultRow> rows(qint64 start, int count);

private:
    // Chunks `first` to `last`, counted by a peer or (without one) here.
    struct Share
    {
        qint64 first = 0;
        qint64 last = 0;
        std::unique_ptr<PeerQuery> peer;
    };

    HeapBlockIndex(Connection &connection, QString statement, QString table);
    qint64 tableBlocks();
    QString chunkCounts(qint64 first, qint64 last) const;
    void shareOut(bool keepFirstHalf);
    void countHere(const Share &share, std::vector<qint64> &chunkRows);
    void takeCounts(const Share &share, const QString &counts, std::vector<qint64> &chunkRows) const;
    std::unique_ptr<PeerQuery> askPeer(const QString &statement);

    Connection &m_connection;
    QString m_statement;
    QString m_table; // schema-qualified and quoted, as the server names it
    std::vector<qint64> m_rowsBefore; // rows of the result in the chunks before chunk i
    qint64 m_rowCount = 0;
    qint64 m_lastChunk = -1;
    std::vector<Share> m_shares; // while counting
};
