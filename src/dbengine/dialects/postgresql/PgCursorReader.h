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
// scan, from the places that a count by blocks learns (HeapBlockIndex). That
// count is made when such a page is first wanted, and only then: a Last
// costs the cursor's walk alone, and a user who never jumps never pays it.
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

private:
    friend class ResultSetInspector; // the tests' view of how rows are placed
    qint64 indexedPositions() const;

    HeapBlockIndex *placesFor(qint64 start);

    Connection &m_connection;
    QString m_statement;
    std::unique_ptr<ScrollCursor> m_cursor;
    std::unique_ptr<HeapBlockIndex> m_blocks; // only once counted
    bool m_blocksLookedFor = false;
};
