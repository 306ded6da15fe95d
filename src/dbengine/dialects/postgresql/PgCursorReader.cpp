#include "PgCursorReader.h"

#include "HeapBlockIndex.h"
#include "ScrollCursor.h"

PgCursorReader::PgCursorReader(Connection &connection, const QString &statement)
    : m_connection(connection)
    , m_statement(statement)
    , m_cursor(std::make_unique<ScrollCursor>(connection, statement))
{
}

// Out of line: the members' classes are complete only here.
PgCursorReader::~PgCursorReader() = default;

std::vector<ResultRow> PgCursorReader::rows(qint64 start, int count, QStringList *columnNames)
{
    if (!columnNames) {
        if (HeapBlockIndex *places = placesFor(start))
            return places->rows(start, count);
    }
    return m_cursor->rows(start, count, columnNames);
}

// A count by blocks, once made, is the count too.
std::optional<qint64> PgCursorReader::walkedRowCount()
{
    return m_blocks ? m_blocks->count() : m_cursor->rowCount();
}

qint64 PgCursorReader::indexedPositions() const
{
    return m_blocks ? m_blocks->count() : 0;
}

// A page near the cursor is a short move away; for one farther off the
// cursor would walk over every row between, so a plain table scan is
// counted by blocks once (one pass, shared with a second connection on a
// large table), and from then on every page is one read, wherever it is.
HeapBlockIndex *PgCursorReader::placesFor(qint64 start)
{
    if (m_blocks || m_blocksLookedFor || qAbs(start - m_cursor->position()) <= NearCursorRows)
        return m_blocks.get();
    m_blocksLookedFor = true;
    std::unique_ptr<HeapBlockIndex> blocks = HeapBlockIndex::forPlainTableScan(m_connection, m_statement);
    if (!blocks)
        return nullptr;
    const qint64 counted = blocks->count();
    if (m_cursor->countedRows() && *m_cursor->countedRows() != counted)
        return nullptr; // the two counts of one snapshot disagree: trust the cursor alone
    m_blocks = std::move(blocks);
    return m_blocks.get();
}
