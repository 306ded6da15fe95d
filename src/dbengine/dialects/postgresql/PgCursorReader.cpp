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

// A plain table scan is counted quicker by the server's count(*).
bool PgCursorReader::countsByWalking()
{
    return heap() == nullptr;
}

std::optional<qint64> PgCursorReader::walkedRowCount()
{
    if (m_heap) {
        if (const std::optional<qint64> counted = m_heap->countedRows())
            return counted;
    }
    if (m_cursor->countedRows())
        return m_cursor->countedRows();
    if (heap())
        return std::nullopt;
    return m_cursor->rowCount();
}

void PgCursorReader::learnRowCount(qint64 rows)
{
    if (HeapBlockIndex *places = heap())
        places->learnRowCount(rows);
}

qint64 PgCursorReader::indexedPositions() const
{
    return m_heap ? m_heap->placedRows() : 0;
}

std::optional<std::pair<qint64, qint64>> PgCursorReader::uncountedRows() const
{
    if (!m_heap || !m_heap->knownRows())
        return std::nullopt;
    return std::make_pair(m_heap->rowsFromStart(), m_heap->placedFromEnd());
}

// Looked for once per result: nullptr for a statement that is no plain table scan.
HeapBlockIndex *PgCursorReader::heap()
{
    if (!m_heapLookedFor) {
        m_heapLookedFor = true;
        m_heap = HeapBlockIndex::forPlainTableScan(m_connection, m_statement);
    }
    return m_heap.get();
}

// A page near the cursor is a short move away; for one farther off the
// cursor would walk over every row between, so a plain table scan counts
// its stretches of blocks from the nearer counted end instead, and a page
// there is one read.
HeapBlockIndex *PgCursorReader::placesFor(qint64 start)
{
    if (m_heap && m_heap->places(start))
        return m_heap.get();
    if (qAbs(start - m_cursor->position()) <= NearCursorRows)
        return nullptr;
    HeapBlockIndex *places = heap();
    if (!places)
        return nullptr;
    if (!places->knownRows() && m_cursor->countedRows())
        places->learnRowCount(*m_cursor->countedRows());
    places->place(start);
    if (!places->consistent()) {
        m_heap.reset(); // the counts of one snapshot disagree: trust the cursor alone
        return nullptr;
    }
    return places;
}
