#pragma once

#include <QtGlobal>

class ResultSet;

// What the tests may see of how a result finds its rows, without a getter
// for it in the engine's headers: the classes it looks into name it a friend.
class ResultSetInspector
{
public:
    // Rows whose place the result's reader knows (keys or counted blocks); 0 without one.
    static qint64 indexedPositions(const ResultSet &result);
};
