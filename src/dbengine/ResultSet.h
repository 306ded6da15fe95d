#pragma once

#include <QStringList>
#include <QVariant>
#include <QVector>
#include <vector>

class Connection;

using ResultRow = QVector<QVariant>;

// The rows of one query, read in pages on demand. No statement stays open
// between two reads: every page is a complete query of its own, so a result
// that is being looked at never holds a lock or a server cursor, and a
// million-row result costs no more memory than a tiny one.
//
// Example: ResultSet r(connection, "select * from student");
//   r.columnNames()       -> {"SNo", "SName", ...}
//   r.rows(0, 256)        -> the first 256 rows (fewer when the result is shorter)
//   r.rows(1000000, 256)  -> rows from the millionth on (empty past the end)
//   r.rowCount()          -> the number of rows, counted by the engine
class ResultSet
{
public:
    // Runs the query for its column names and first rows; throws DbError.
    ResultSet(Connection &connection, const QString &statement, int firstRows);

    const QStringList &columnNames() const { return m_columnNames; }

    // The rows read when the result was opened.
    std::vector<ResultRow> takeFirstRows() { return std::move(m_firstRows); }

    std::vector<ResultRow> rows(qint64 start, int count);
    qint64 rowCount();

    // The number of rows and the last `count` rows (fewer when the result is
    // shorter), read together: on an embedded database both passes over the
    // data then share one mapping of the file instead of reading it twice.
    struct Tail
    {
        qint64 rowCount = 0;
        qint64 start = 0; // result row of rows.front()
        std::vector<ResultRow> rows;
    };
    Tail tail(qint64 alignment, int count);

private:
    QString pageStatement(qint64 start, int count) const;
    bool isPlainTableScan();
    std::vector<ResultRow> lastRowsBackwards(int count);

    Connection &m_connection;
    QString m_statement;
    QStringList m_columnNames;
    std::vector<ResultRow> m_firstRows;
};
