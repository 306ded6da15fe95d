/*
 * Looks behind a result at its private reader and, by the reader's concrete class, passes on what
 * that class says of the rows it can place; a reader of another class gives 0 or no range.
 */
#include "ResultSetInspector.h"

#include "ResultSet.h"
#include "dialects/mariadb/MariaDbKeyReader.h"
#include "dialects/postgresql/PgCursorReader.h"
#include "dialects/sqlite/PositionIndex.h"

qint64 ResultSetInspector::indexedPositions(const ResultSet &result)
{
    // A cast of a null pointer gives null, so a result without a reader falls through to 0.
    if (const auto *cursor = dynamic_cast<const PgCursorReader *>(result.m_reader.get()))
        return cursor->indexedPositions();
    if (const auto *index = dynamic_cast<const PositionIndex *>(result.m_reader.get()))
        return index->indexedPositions();
    if (const auto *keys = dynamic_cast<const MariaDbKeyReader *>(result.m_reader.get()))
        return keys->indexedPositions();
    return 0;
}

std::optional<std::pair<qint64, qint64>> ResultSetInspector::uncountedRows(const ResultSet &result)
{
    if (const auto *cursor = dynamic_cast<const PgCursorReader *>(result.m_reader.get()))
        return cursor->uncountedRows();
    return std::nullopt;
}
