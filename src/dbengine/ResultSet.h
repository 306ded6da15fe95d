#pragma once

#include "SnapshotReader.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

class Connection;
class QSqlQuery;
class ReadSnapshot;

// The rows of one query, read in pages on demand, so a million-row result
// costs no more memory than a tiny one. Nothing a result holds between two
// reads keeps another client from writing.
//
// Where the engine can hold a read snapshot without blocking writers
// (PostgreSQL, an SQLite file in WAL mode), the result shows one state of
// the database while the user reads: rows others add or remove meanwhile
// are neither shown twice nor skipped, and the count agrees with the rows.
// A snapshot is a transaction on a shared server, so the result lets it go
// a few seconds after the last read, and at once when another session
// waits for a lock it holds (an administrator's ALTER TABLE); the next read
// begins a new stretch in a new snapshot, which shows the database as it
// is then (see stretch()). Inside a snapshot the pages come the way the
// server's dialect reaches them (a SnapshotReader: PostgreSQL's cursor,
// SQLite's rowids); elsewhere every page is a query of its own and sees the
// database as it is at that moment.
//
// Example: ResultSet r(connection, "select * from student");
//   r.columnNames()       -> {"SNo", "SName", ...}
//   r.rows(0, 256)        -> the first 256 rows (fewer when the result is shorter)
//   r.rows(1000000, 256)  -> rows from the millionth on (empty past the end)
//   r.rowCount()          -> the number of rows, counted by the engine
class ResultSet
{
public:
    // How long a result holds its snapshot without a read, and how often it
    // asks the server whether another session waits for it meanwhile.
    struct Holding
    {
        int idleMs = 5000;
        int othersCheckMs = 1000;
    };

    // Runs the query for its column names and first rows; throws DbError.
    ResultSet(Connection &connection, const QString &statement, int firstRows);
    ResultSet(Connection &connection, const QString &statement, int firstRows, Holding holding);
    ~ResultSet();
    ResultSet(const ResultSet &) = delete;
    ResultSet &operator=(const ResultSet &) = delete;

    const QStringList &columnNames() const { return m_columnNames; }

    // The rows read when the result was opened.
    std::vector<ResultRow> takeFirstRows() { return std::move(m_firstRows); }

    std::vector<ResultRow> rows(qint64 start, int count);
    qint64 rowCount();

    // The number of rows and the last `count` rows (fewer when the result is
    // shorter), read together: on an embedded database both passes over the
    // data then share one mapping of the file instead of reading it twice.
    struct Tail
    {
        qint64 rowCount = 0;
        qint64 start = 0; // result row of rows.front()
        std::vector<ResultRow> rows;
    };
    Tail tail(qint64 alignment, int count);

    // Every row left in `query`, `columns` values each; throws DbError when
    // a row fails.
    static std::vector<ResultRow> readRows(const Connection &connection, QSqlQuery &query, int columns);

    // Rows worth reading in one statement: where a page is found by its
    // place (a server cursor, keys whose places are known) a small read shows
    // soonest; where the engine counts its way from the first row to every
    // page (LIMIT/OFFSET), fewer, larger reads cost less in all.
    int rowsPerRead();
    static constexpr int RowsPerReadByPlace = 16;
    static constexpr int RowsPerReadByOffset = 256;

    // Whether the result shows one unchanging state of the database.
    bool holdsSnapshot();

    // Whether the result has let its snapshot go until the next read.
    bool resting() const { return m_resting; }
    // Lets the snapshot go now; the next read begins a new stretch.
    void rest();
    // Begins the new stretch now, as the next read would. Throws DbError.
    void resume();
    // The stretch of reading the rows come from; it grows by one at every
    // new snapshot. Rows and counts of one stretch agree with each other;
    // those of an earlier one may not agree with the present, and its
    // columns may have changed (columnNames() gives the present ones).
    quint64 stretch() const { return m_stretch; }

private:
    friend class ResultSetInspector; // the tests' view of how rows are placed

    template <typename Read>
    auto readAgainIfTakenAway(Read read) -> decltype(read());
    std::vector<ResultRow> rowsOnce(qint64 start, int count);
    qint64 rowCountOnce();
    Tail tailOnce(qint64 alignment, int count);
    bool openWithReader(int firstRows);
    void openWithPages(int firstRows);
    std::vector<ResultRow> pageRows(qint64 start, int count);
    qint64 countedRows();
    qint64 countInSnapshot();
    SnapshotReader *reader();
    SnapshotReader *unchangedReader();
    std::optional<QString> changeStamp();
    void dropSnapshot();
    void dropPlaces();
    void beginStretch();
    void readingNow();
    void checkHolding();
    bool othersWait();

    Connection &m_connection;
    QString m_statement;
    QStringList m_columnNames;
    std::vector<ResultRow> m_firstRows;

    std::unique_ptr<ReadSnapshot> m_snapshot;
    std::unique_ptr<SnapshotReader> m_reader; // only while the snapshot holds
    bool m_readerLookedFor = false;
    std::optional<qint64> m_rowCount; // only while the snapshot holds
    // Outside a snapshot: the database's change stamp when the reader was made.
    std::optional<QString> m_stamp;

    Holding m_holding;
    bool m_resting = false;
    bool m_readingAgain = false; // after the server took the snapshot away
    quint64 m_stretch = 0;
    QElapsedTimer m_sinceRead;
    std::unique_ptr<QTimer> m_holdingCheck; // runs until the result rests
};
