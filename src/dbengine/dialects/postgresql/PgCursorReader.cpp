#include "PgCursorReader.h"

#include "HeapBlockIndex.h"
#include "ScrollCursor.h"

PgCursorReader::PgCursorReader(Connection &connection, const QString &statement)
    : m_connection(connection)
    , m_statement(statement)
    , m_cursor(std::make_unique<ScrollCursor>(connection, statement))
{
}

// Out of line: the members' classes are complete only here. Peers still
// counting ahead are stopped before the cursor goes.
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
// large table, or made ahead since Last), and from then on every page is one
// read, wherever it is.
HeapBlockIndex *PgCursorReader::placesFor(qint64 start)
{
    if (m_blocks || qAbs(start - m_cursor->position()) <= NearCursorRows)
        return m_blocks.get();
    std::unique_ptr<HeapBlockIndex> blocks = std::move(m_blocksAhead);
    if (!blocks && !m_blocksLookedFor) {
        m_blocksLookedFor = true;
        blocks = HeapBlockIndex::forPlainTableScan(m_connection, m_statement);
    }
    if (!blocks)
        return nullptr;
    const qint64 counted = blocks->count();
    if (m_cursor->countedRows() && *m_cursor->countedRows() != counted)
        return nullptr; // the two counts of one snapshot disagree: trust the cursor alone
    m_blocks = std::move(blocks);
    return m_blocks.get();
}

// Once Last has shown how far the result reaches, a jump anywhere is the
// likely next move: peers count the table by blocks in the background
// meanwhile, so that jump is one read instead of a wait for the count.
void PgCursorReader::lastReached()
{
    const std::optional<qint64> counted = m_cursor->countedRows();
    if (m_blocks || m_blocksLookedFor || !counted || *counted <= NearCursorRows)
        return;
    m_blocksLookedFor = true;
    m_blocksAhead = HeapBlockIndex::forPlainTableScan(m_connection, m_statement);
    if (m_blocksAhead)
        m_blocksAhead->countAhead();
}
