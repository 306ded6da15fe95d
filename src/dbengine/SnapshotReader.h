#pragma once

#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>
#include <vector>

using ResultRow = QVector<QVariant>;

// The rows of one result inside one read snapshot, reached the way the
// server allows: by a cursor that the server moves, or by keys whose places
// are known. A dialect makes one where it can (Dialect::openingReader,
// Dialect::pageReader); elsewhere a result reads each page by its offset.
// It lives no longer than the snapshot it reads in.
class SnapshotReader
{
public:
    virtual ~SnapshotReader() = default;

    // `count` rows from result row `start` (fewer past the end); the names of
    // the columns too when asked. Throws DbError.
    virtual std::vector<ResultRow> rows(qint64 start, int count, QStringList *columnNames = nullptr) = 0;

    // Whether the reader counts the rows on its way (a cursor's walk to the
    // end), and that count; nothing when a count(*) of the statement is quicker.
    virtual bool countsByWalking() { return false; }
    virtual std::optional<qint64> walkedRowCount() { return std::nullopt; }
    // The number of rows, counted by the result.
    virtual void learnRowCount(qint64 rows) { Q_UNUSED(rows); }
};
