#include "ResultSet.h"

#include "Connection.h"
#include "DbError.h"
#include "HeapBlockIndex.h"
#include "PositionIndex.h"
#include "ReadSnapshot.h"
#include "ScrollCursor.h"
#include "ServerSession.h"
#include "SqlText.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <optional>

// A row that fails half-way through a read (an SQLite integer overflow, a
// lost connection) ends the rows as the last one would: the query's error
// tells them apart.
std::vector<ResultRow> ResultSet::readRows(const Connection &connection, QSqlQuery &query, int columns)
{
    std::vector<ResultRow> rows;
    while (query.next()) {
        ResultRow row(columns);
        for (int column = 0; column < columns; ++column)
            row[column] = query.value(column);
        rows.push_back(std::move(row));
    }
    if (query.lastError().isValid()) {
        const QSqlError error = query.lastError();
        const QString statement = query.lastQuery();
        query.finish();
        connection.raise(error, statement);
    }
    return rows;
}

ResultSet::ResultSet(Connection &connection, const QString &statement, int firstRows)
    : ResultSet(connection, statement, firstRows, Holding{})
{
}

ResultSet::ResultSet(Connection &connection, const QString &statement, int firstRows, Holding holding)
    : m_connection(connection)
    , m_statement(SqlText::withoutTrailingTerminators(statement))
    , m_holding(holding)
{
    m_connection.checkStatement(statement);
    m_snapshot = std::make_unique<ReadSnapshot>(m_connection);
    if (!openOnCursor(firstRows))
        openWithPages(firstRows);
    readingNow();
}

// Out of line: the members' classes are complete only here. The check goes
// first, and the snapshot last, after the cursor that lives in it.
ResultSet::~ResultSet()
{
    m_holdingCheck.reset();
}

bool ResultSet::openOnCursor(int firstRows)
{
    if (!m_snapshot->onServer())
        return false;
    try {
        m_cursor = std::make_unique<ScrollCursor>(m_connection, m_statement);
        m_firstRows = m_cursor->rows(0, firstRows, &m_columnNames);
        return true;
    } catch (const DbError &) {
        // A statement that no cursor takes: the page reads give the server's own word on it.
        m_columnNames.clear();
        dropSnapshot();
        return false;
    }
}

void ResultSet::openWithPages(int firstRows)
{
    QSqlQuery query = m_connection.select(pageStatement(0, firstRows));
    const QSqlRecord record = query.record();
    for (int column = 0; column < record.count(); ++column)
        m_columnNames << record.fieldName(column);
    m_firstRows = readRows(m_connection, query, int(m_columnNames.size()));
    query.finish();
}

bool ResultSet::holdsSnapshot()
{
    if (m_snapshot && !m_snapshot->held() && (m_cursor || m_index || m_blocks || m_blocksAhead || m_rowCount))
        dropSnapshot(); // ended by a statement that may write: what it knew no longer holds
    return m_snapshot && m_snapshot->held();
}

int ResultSet::rowsPerRead()
{
    resume();
    const bool readsByPlace = holdsSnapshot() && (m_cursor || positionIndex());
    return readsByPlace ? RowsPerReadByPlace : RowsPerReadByOffset;
}

qint64 ResultSet::indexedPositions() const
{
    if (m_blocks)
        return m_blocks->indexedPositions();
    return m_index ? m_index->indexedPositions() : 0;
}

void ResultSet::dropSnapshot()
{
    dropPlaces();
    m_blocksLookedFor = true;
    m_indexLookedFor = true;
    if (m_snapshot)
        m_snapshot->end();
}

// What the result knows of where its rows are holds only in its snapshot.
void ResultSet::dropPlaces()
{
    m_cursor.reset();
    m_blocksAhead.reset();
    m_blocks.reset();
    m_index.reset();
    m_rowCount.reset();
}

// Also a result without a snapshot rests: the rows it read before the pause
// may be old by the time the user comes back.
void ResultSet::rest()
{
    if (m_resting)
        return;
    dropPlaces();
    if (m_snapshot)
        m_snapshot->end();
    m_resting = true;
    if (m_holdingCheck)
        m_holdingCheck->stop();
}

void ResultSet::resume()
{
    if (!m_resting)
        return;
    m_resting = false;
    beginStretch();
}

// A new snapshot, a new cursor in it, and the columns as they are now (an
// administrator may have changed the table meanwhile). Whatever fails here
// fails the read that needed it; the result then reads without a snapshot.
void ResultSet::beginStretch()
{
    ++m_stretch;
    m_blocksLookedFor = false;
    m_indexLookedFor = false;
    try {
        m_snapshot = std::make_unique<ReadSnapshot>(m_connection);
        QSqlQuery columns = m_connection.select(pageStatement(0, 0));
        const QSqlRecord record = columns.record();
        columns.finish();
        m_columnNames.clear();
        for (int column = 0; column < record.count(); ++column)
            m_columnNames << record.fieldName(column);
        if (m_snapshot->onServer())
            m_cursor = std::make_unique<ScrollCursor>(m_connection, m_statement);
    } catch (const DbError &) {
        dropSnapshot();
        throw;
    }
}

// Every read keeps the snapshot for a while longer; a resting result takes
// a new one first.
void ResultSet::readingNow()
{
    resume();
    m_sinceRead.restart();
    if (m_holdingCheck && m_holdingCheck->isActive())
        return;
    if (!m_holdingCheck) {
        m_holdingCheck = std::make_unique<QTimer>();
        m_holdingCheck->callOnTimeout([this] { checkHolding(); });
    }
    m_holdingCheck->start(qMin(m_holding.idleMs, m_holding.othersCheckMs));
}

// Called from the event loop until the result rests; never throws.
void ResultSet::checkHolding()
{
    if (m_connection.isBusy())
        return; // a statement of the program's own runs; asked again later
    const bool held = m_snapshot && m_snapshot->held();
    if (m_sinceRead.elapsed() >= m_holding.idleMs || (held && othersWait()))
        rest();
}

// Any doubt (a failed question) counts as someone waiting: letting go costs
// the next read a new snapshot, holding on may cost others their work.
bool ResultSet::othersWait()
{
    const QString question = ServerSession::othersWaitingQuery(m_connection.family());
    if (question.isEmpty())
        return false;
    try {
        QSqlQuery answer = m_connection.select(question);
        const bool waiting = !answer.next() || answer.value(0).toBool();
        answer.finish();
        return waiting;
    } catch (const std::exception &) {
        return true;
    }
}

PositionIndex *ResultSet::positionIndex()
{
    if (!m_indexLookedFor) {
        m_indexLookedFor = true;
        m_index = PositionIndex::forPlainTableScan(m_connection, m_statement);
    }
    return m_index.get();
}

// The statement becomes a subquery, so the engine itself skips to the page;
// the line break keeps a trailing comment from swallowing the parenthesis.
QString ResultSet::pageStatement(qint64 start, int count) const
{
    // One arg() call for all three: a chained one would read a "%2" inside the
    // statement (a table named t%2) as its own placeholder.
    return QStringLiteral("SELECT * FROM (\n%1\n) AS paged_result LIMIT %2 OFFSET %3")
        .arg(m_statement, QString::number(count), QString::number(start));
}

std::vector<ResultRow> ResultSet::rows(qint64 start, int count)
{
    readingNow();
    if (holdsSnapshot()) {
        try {
            const int columns = int(m_columnNames.size());
            if (HeapBlockIndex *places = placesFor(start))
                return places->rows(start, count, columns);
            if (m_cursor)
                return m_cursor->rows(start, count);
            if (PositionIndex *index = positionIndex())
                return index->rows(start, count, columns);
        } catch (const DbError &) {
            // e.g. a server that restarted took the cursor along: reported
            // once, and the next reads go without a snapshot
            dropSnapshot();
            throw;
        }
    }
    return pageRows(start, count);
}

// Outside a snapshot every page sees the table as it is then: when its
// columns changed meanwhile, the page begins a new stretch.
std::vector<ResultRow> ResultSet::pageRows(qint64 start, int count)
{
    QSqlQuery query = m_connection.select(pageStatement(start, count));
    const QSqlRecord record = query.record();
    QStringList columns;
    for (int column = 0; column < record.count(); ++column)
        columns << record.fieldName(column);
    if (columns != m_columnNames) {
        m_columnNames = columns;
        ++m_stretch;
    }
    std::vector<ResultRow> result = readRows(m_connection, query, int(m_columnNames.size()));
    query.finish();
    return result;
}

// Inside a snapshot the number of rows cannot change, so it is counted once.
qint64 ResultSet::rowCount()
{
    readingNow();
    if (!holdsSnapshot())
        return countedRows();
    if (!m_rowCount) {
        try {
            m_rowCount = countInSnapshot();
        } catch (const DbError &) {
            dropSnapshot();
            throw;
        }
    }
    return *m_rowCount;
}

// On PostgreSQL a cursor counts in the walk that takes it to the end. On
// SQLite a count(*) (which reads only the pages' row counts) is quicker than
// the walk that builds the position index, so the index grows only when a
// page far off is read, unless the count shows that the rowids leave no gap.
qint64 ResultSet::countInSnapshot()
{
    if (m_cursor)
        return m_cursor->rowCount();
    const qint64 count = countedRows();
    if (PositionIndex *index = positionIndex())
        index->learnRowCount(count);
    return count;
}

// A page near the cursor is a short move away; for one farther off the
// cursor would walk over every row between, so a plain table scan is
// counted by blocks once (one pass, shared with a second connection on a
// large table, or made ahead since Last), and from then on every page is one
// read, wherever it is.
HeapBlockIndex *ResultSet::placesFor(qint64 start)
{
    if (m_blocks || !m_cursor || qAbs(start - m_cursor->position()) <= NearCursorRows)
        return m_blocks.get();
    std::unique_ptr<HeapBlockIndex> blocks = std::move(m_blocksAhead);
    if (!blocks && !m_blocksLookedFor) {
        m_blocksLookedFor = true;
        blocks = HeapBlockIndex::forPlainTableScan(m_connection, m_statement);
    }
    if (!blocks)
        return nullptr;
    const qint64 counted = blocks->count();
    if (m_rowCount && *m_rowCount != counted)
        return nullptr; // the two counts of one snapshot disagree: trust the cursor alone
    m_rowCount = counted;
    m_blocks = std::move(blocks);
    return m_blocks.get();
}

// Once Last has shown how far the result reaches, a jump anywhere is the
// likely next move: peers count the table by blocks in the background
// meanwhile, so that jump is one read instead of a wait for the count.
void ResultSet::countBlocksAhead()
{
    if (!m_cursor || m_blocks || m_blocksLookedFor || !m_rowCount || *m_rowCount <= NearCursorRows)
        return;
    m_blocksLookedFor = true;
    m_blocksAhead = HeapBlockIndex::forPlainTableScan(m_connection, m_statement);
    if (m_blocksAhead)
        m_blocksAhead->countAhead();
}

qint64 ResultSet::countedRows()
{
    QSqlQuery query = m_connection.select(QStringLiteral("SELECT count(*) FROM (\n") + m_statement
                                          + QStringLiteral("\n) AS counted_result"));
    const qint64 count = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    return count;
}

ResultSet::Tail ResultSet::tail(qint64 alignment, int count)
{
    readingNow();
    // A cursor counts and then steps back to the last page.
    const bool oneWalk = holdsSnapshot() && m_cursor;
    const bool backwards = !oneWalk && isPlainTableScan();
    // Two full passes (the count, then the far page) share one mapping of the
    // file; a single pass is quicker without: a cold mapping costs more than it saves.
    const std::optional<Connection::MappedReads> mapped =
        oneWalk || backwards ? std::nullopt : std::make_optional<Connection::MappedReads>(m_connection);
    Tail result;
    result.rowCount = rowCount();
    if (oneWalk)
        countBlocksAhead();
    // Start at a multiple of `alignment`, so the caller can keep the rows in its pages.
    const qint64 wanted = qMax<qint64>(0, result.rowCount - count);
    result.start = alignment > 0 ? wanted / alignment * alignment : wanted;
    const int tailRows = int(result.rowCount - result.start);
    result.rows = backwards ? lastRowsBackwards(tailRows) : rows(result.start, tailRows);
    return result;
}

// An unordered query that SQLite answers by one pass over one table (or
// index) gives its rows in that table's order, and SQLite can walk the same
// table backwards: the last rows then come first, without a pass over all
// the others.
bool ResultSet::isPlainTableScan()
{
    if (m_connection.settings().driver != QLatin1String("sqlite") || SqlText::containsKeyword(m_statement, QStringLiteral("ORDER")))
        return false;
    QSqlQuery plan = m_connection.select(QStringLiteral("EXPLAIN QUERY PLAN ") + pageStatement(0, 1));
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toString();
    plan.finish();
    static const QRegularExpression tableScan(QStringLiteral("^SCAN \\S+$"));
    return steps.size() == 1 && tableScan.match(steps.first()).hasMatch();
}

// A setting of the connection, not a write: select() leaves a held snapshot alone.
std::vector<ResultRow> ResultSet::lastRowsBackwards(int count)
{
    m_connection.select(QStringLiteral("PRAGMA reverse_unordered_selects = 1")).finish();
    std::vector<ResultRow> result;
    try {
        result = pageRows(0, count);
    } catch (...) {
        m_connection.select(QStringLiteral("PRAGMA reverse_unordered_selects = 0")).finish();
        throw;
    }
    m_connection.select(QStringLiteral("PRAGMA reverse_unordered_selects = 0")).finish();
    std::reverse(result.begin(), result.end());
    return result;
}
