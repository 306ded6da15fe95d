#pragma once

#include "SnapshotReader.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class Connection;

// A server-side scrollable cursor over one query, inside the read snapshot
// that a result holds on a PostgreSQL connection (it lives as long as that
// transaction). The server keeps the position, so reading a page anywhere
// moves the cursor there inside the server, without sending the rows
// skipped; counting the rows is one pass (MOVE ALL), after which the last
// page is a short step back.
class ScrollCursor
{
public:
    // Declares the cursor; throws DbError.
    ScrollCursor(Connection &connection, const QString &query);

    // `count` rows from result row `start` (fewer past the end). Throws DbError.
    std::vector<ResultRow> rows(qint64 start, int count, QStringList *columnNames = nullptr);
    // Counted once: the snapshot does not change.
    qint64 rowCount();
    // The count, when it has been made.
    std::optional<qint64> countedRows() const { return m_rowCount; }
    // The result row the next FETCH would start at; -1 after a failed read.
    qint64 position() const { return m_position; }

private:
    void move(const QString &direction);

    Connection &m_connection;
    QString m_name;
    std::optional<qint64> m_rowCount;
    qint64 m_position = 0;
};
