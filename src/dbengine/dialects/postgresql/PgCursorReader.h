#pragma once

#include "SnapshotReader.h"

#include <QString>
#include <memory>
#include <optional>
#include <utility>

class Connection;
class HeapBlockIndex;
class ScrollCursor;

// The rows of a result in a PostgreSQL read snapshot: a scrollable server
// cursor gives pages near where it stands; for a plain table scan, pages
// farther off come from the places that counts by blocks learn
// (HeapBlockIndex).
//
// A plain table scan is counted with the server's count(*), which may run
// in parallel where a cursor's walk never does, and a page far from the
// cursor is placed by counting the table's stretches of blocks from the
// nearer counted end, as far as that page: Last's rows cost a stretch or
// two, and a user who never jumps never pays for more. Other statements
// count by the cursor's walk to the end.
class PgCursorReader : public SnapshotReader
{
public:
    // Rows a cursor moves over in about the time of one page read.
    static constexpr qint64 NearCursorRows = 16384;

    // Declares the cursor; throws DbError when the statement takes none.
    PgCursorReader(Connection &connection, const QString &statement);
    ~PgCursorReader() override;

    std::vector<ResultRow> rows(qint64 start, int count, QStringList *columnNames = nullptr) override;
    bool countsByWalking() override;
    std::optional<qint64> walkedRowCount() override;
    void learnRowCount(qint64 rows) override;

private:
    friend class ResultSetInspector; // the tests' view of how rows are placed
    qint64 indexedPositions() const;
    std::optional<std::pair<qint64, qint64>> uncountedRows() const;

    HeapBlockIndex *heap();
    HeapBlockIndex *placesFor(qint64 start);

    Connection &m_connection;
    QString m_statement;
    std::unique_ptr<ScrollCursor> m_cursor;
    std::unique_ptr<HeapBlockIndex> m_heap; // for a plain table scan whose counts agree
    bool m_heapLookedFor = false;
};
