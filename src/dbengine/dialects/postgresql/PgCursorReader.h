#pragma once

#include "SnapshotReader.h"

#include <QString>
#include <memory>

class Connection;
class HeapBlockIndex;
class ScrollCursor;

// The rows of a result in a PostgreSQL read snapshot: a scrollable server
// cursor gives pages near where it stands and counts the rows in its walk to
// the end; a page farther off than NearCursorRows comes, for a plain table
// scan, from the places that a count by blocks learns (HeapBlockIndex), made
// once when such a page is first wanted, or ahead, in the background, once
// Last has shown how far the result reaches.
class PgCursorReader : public SnapshotReader
{
public:
    // Rows a cursor moves over in about the time of one page read.
    static constexpr qint64 NearCursorRows = 16384;

    // Declares the cursor; throws DbError when the statement takes none.
    PgCursorReader(Connection &connection, const QString &statement);
    ~PgCursorReader() override;

    std::vector<ResultRow> rows(qint64 start, int count, QStringList *columnNames = nullptr) override;
    bool countsByWalking() const override { return true; }
    std::optional<qint64> walkedRowCount() override;
    void lastReached() override;

private:
    friend class ResultSetInspector; // the tests' view of how rows are placed
    qint64 indexedPositions() const;

    HeapBlockIndex *placesFor(qint64 start);

    Connection &m_connection;
    QString m_statement;
    std::unique_ptr<ScrollCursor> m_cursor;
    std::unique_ptr<HeapBlockIndex> m_blocks;      // only once counted
    std::unique_ptr<HeapBlockIndex> m_blocksAhead; // being counted in the background
    bool m_blocksLookedFor = false;
};
