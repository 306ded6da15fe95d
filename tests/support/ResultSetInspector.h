#pragma once

#include <QtGlobal>
#include <optional>
#include <utility>

class ResultSet;

// What the tests may see of how a result finds its rows, without a getter
// for it in the engine's headers: the classes it looks into name it a friend.
class ResultSetInspector
{
public:
    // Rows whose place the result's reader knows (keys or counted blocks); 0 without one.
    static qint64 indexedPositions(const ResultSet &result);
    // For a PostgreSQL table counted by blocks: the result rows from..to
    // (to not included) that neither the count from the start nor the one
    // back from the end has placed yet.
    static std::optional<std::pair<qint64, qint64>> uncountedRows(const ResultSet &result);
};
