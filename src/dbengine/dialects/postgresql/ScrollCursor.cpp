#include "ScrollCursor.h"

#include "Connection.h"
#include "DbError.h"
#include "ResultSet.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>

namespace {
QString newCursorName()
{
    static std::atomic<quint64> cursors{0};
    return QStringLiteral("tblcreate_result_") + QString::number(++cursors);
}
} // namespace

// The query stands in a subquery, as in a page statement, so the cursor
// gives exactly the rows a page read would; the line breaks keep a trailing
// comment from swallowing the parenthesis.
ScrollCursor::ScrollCursor(Connection &connection, const QString &query)
    : m_connection(connection)
    , m_name(newCursorName())
{
    QSqlQuery declare = m_connection.select(QStringLiteral("DECLARE ") + m_name
                                            + QStringLiteral(" SCROLL CURSOR FOR SELECT * FROM (\n") + query
                                            + QStringLiteral("\n) AS cursor_result"));
    declare.finish();
}

// MOVE ABSOLUTE n leaves the cursor on row n (counted from 1), so the next
// FETCH starts at row n + 1: result row n counted from 0. The server walks
// from wherever the cursor is (or from the start, when that is nearer).
// Reading on from where the last read ended needs no move: one round trip.
// A failed statement leaves the place unknown.
std::vector<ResultRow> ScrollCursor::rows(qint64 start, int count, QStringList *columnNames)
{
    const bool readOn = m_position == start;
    m_position = -1;
    if (!readOn)
        move(QStringLiteral("ABSOLUTE ") + QString::number(start));
    QSqlQuery fetch = m_connection.select(QStringLiteral("FETCH FORWARD ") + QString::number(count)
                                          + QStringLiteral(" FROM ") + m_name);
    const QSqlRecord record = fetch.record();
    const int columns = record.count();
    if (columnNames) {
        for (int column = 0; column < columns; ++column)
            *columnNames << record.fieldName(column);
    }
    std::vector<ResultRow> result = ResultSet::readRows(m_connection, fetch, columns);
    fetch.finish();
    m_position = start + qint64(result.size());
    return result;
}

qint64 ScrollCursor::rowCount()
{
    if (!m_rowCount) {
        m_position = -1;
        move(QStringLiteral("ABSOLUTE 0"));
        QSqlQuery all = m_connection.select(QStringLiteral("MOVE FORWARD ALL IN ") + m_name);
        const int moved = all.numRowsAffected();
        all.finish();
        if (moved < 0)
            throw DbError(QCoreApplication::translate("ScrollCursor", "the server did not say how many rows the cursor moved over"),
                          m_connection.alias());
        m_rowCount = moved;
        m_position = moved;
    }
    return *m_rowCount;
}

void ScrollCursor::move(const QString &direction)
{
    QSqlQuery query = m_connection.select(QStringLiteral("MOVE ") + direction + QStringLiteral(" IN ") + m_name);
    query.finish();
}
