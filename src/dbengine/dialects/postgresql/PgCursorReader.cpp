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
    if (m_heap && m_heap->counted())
        return m_heap->count();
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
    return m_heap && m_heap->counted() ? m_heap->count() : 0;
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

// A page near the cursor is a short move away; one near the end is placed
// by counting the last stretches back from the end; for one farther off
// the cursor would walk over every row between, so a plain table scan is
// counted by blocks once (one pass, shared with a second connection on a
// large table), and from then on every page is one read, wherever it is.
HeapBlockIndex *PgCursorReader::placesFor(qint64 start)
{
    if (m_heap && m_heap->places(start))
        return m_heap.get();
    if (qAbs(start - m_cursor->position()) <= NearCursorRows)
        return nullptr;
    HeapBlockIndex *places = heap();
    if (!places || places->placeNearEnd(start, NearEndRows))
        return places;
    const qint64 counted = places->count();
    const std::optional<qint64> known = m_cursor->countedRows() ? m_cursor->countedRows() : places->knownRows();
    if (known && *known != counted) {
        m_heap.reset(); // the counts of one snapshot disagree: trust the cursor alone
        return nullptr;
    }
    return places;
}
