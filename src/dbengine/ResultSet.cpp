#include "ResultSet.h"

#include "Connection.h"
#include "DbError.h"
#include "Dialect.h"
#include "ReadSnapshot.h"
#include "SqlText.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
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
    if (query.lastError().isValid())
        connection.raiseFailureOf(query);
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
    if (!m_snapshot->held())
        m_stamp = changeStamp();
    if (!openWithReader(firstRows))
        openWithPages(firstRows);
    readingNow();
}

// Out of line: the members' classes are complete only here. The check goes
// first, and the snapshot last, after the reader that lives in it.
ResultSet::~ResultSet()
{
    m_holdingCheck.reset();
    m_reader.reset();
}

bool ResultSet::openWithReader(int firstRows)
{
    if (!m_snapshot->held())
        return false;
    try {
        m_reader = m_connection.dialect().openingReader(m_connection, m_statement);
        if (!m_reader)
            return false;
        m_readerLookedFor = true;
        m_firstRows = m_reader->rows(0, firstRows, &m_columnNames);
        return true;
    } catch (const DbError &) {
        // A statement that no reader takes: the page reads give the server's own word on it.
        m_columnNames.clear();
        dropSnapshot();
        return false;
    }
}

void ResultSet::openWithPages(int firstRows)
{
    QSqlQuery query = m_connection.select(m_connection.dialect().pageStatement(m_statement, 0, firstRows));
    const QSqlRecord record = query.record();
    for (int column = 0; column < record.count(); ++column)
        m_columnNames << record.fieldName(column);
    m_firstRows = readRows(m_connection, query, int(m_columnNames.size()));
    query.finish();
}

bool ResultSet::holdsSnapshot()
{
    if (m_snapshot && m_snapshot->ended() && (m_reader || m_rowCount))
        dropSnapshot(); // ended by a statement that may write: what it knew no longer holds
    return m_snapshot && m_snapshot->held();
}

int ResultSet::rowsPerRead()
{
    resume();
    const bool readsByPlace = holdsSnapshot() ? reader() != nullptr : m_reader != nullptr;
    return readsByPlace ? RowsPerReadByPlace : RowsPerReadByOffset;
}

// A reader for pages that the dialect finds by their place, looked for once per snapshot.
SnapshotReader *ResultSet::reader()
{
    if (!m_readerLookedFor) {
        m_readerLookedFor = true;
        m_reader = m_connection.dialect().pageReader(m_connection, m_statement);
    }
    return m_reader.get();
}

// The database's change stamp now; nothing where the dialect has none.
std::optional<QString> ResultSet::changeStamp()
{
    const QString question = m_connection.dialect().changeStampQuery();
    if (question.isEmpty())
        return std::nullopt;
    QSqlQuery answer = m_connection.select(question);
    const QString stamp = answer.next() ? answer.value(0).toString() : QString();
    answer.finish();
    return stamp;
}

// Outside a snapshot, a reader that finds pages by their place holds while
// no other session changes the database. A change makes the result count
// and place its rows again, and begins a new stretch: what was read before
// may not agree with the rows now.
SnapshotReader *ResultSet::unchangedReader()
{
    const std::optional<QString> stamp = changeStamp();
    if (!stamp)
        return nullptr;
    if (stamp != m_stamp) {
        if (m_stamp)
            ++m_stretch;
        dropPlaces();
        m_readerLookedFor = false;
        m_stamp = stamp;
    }
    return reader();
}

void ResultSet::dropSnapshot()
{
    dropPlaces();
    m_readerLookedFor = true;
    if (m_snapshot)
        m_snapshot->end();
}

// What the result knows of where its rows are holds only in its snapshot.
void ResultSet::dropPlaces()
{
    m_reader.reset();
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

// A new snapshot, a new reader in it, and the columns as they are now (an
// administrator may have changed the table meanwhile). Whatever fails here
// fails the read that needed it; the result then reads without a snapshot.
void ResultSet::beginStretch()
{
    ++m_stretch;
    m_readerLookedFor = false;
    try {
        m_snapshot = std::make_unique<ReadSnapshot>(m_connection);
        QSqlQuery columns = m_connection.select(m_connection.dialect().pageStatement(m_statement, 0, 0));
        const QSqlRecord record = columns.record();
        columns.finish();
        m_columnNames.clear();
        for (int column = 0; column < record.count(); ++column)
            m_columnNames << record.fieldName(column);
        if (m_snapshot->held()) {
            m_reader = m_connection.dialect().openingReader(m_connection, m_statement);
            m_readerLookedFor = m_reader != nullptr;
        }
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
    try {
        const QString question = m_connection.dialect().othersWaitingQuery();
        if (question.isEmpty())
            return false;
        QSqlQuery answer = m_connection.select(question);
        const bool waiting = !answer.next() || answer.value(0).toBool();
        answer.finish();
        return waiting;
    } catch (const std::exception &) {
        return true;
    }
}

// A server that rolled the snapshot back for another's change (a Galera
// node applying another node's ALTER TABLE) took it as the program lets it
// go after a pause: the read begins a new stretch and is made once more,
// and only a second failure reaches the user.
template <typename Read>
auto ResultSet::readAgainIfTakenAway(Read read) -> decltype(read())
{
    if (m_readingAgain)
        return read();
    try {
        return read();
    } catch (const DbError &error) {
        if (!error.snapshotTakenAway())
            throw;
    }
    rest();
    m_readingAgain = true;
    const auto again = qScopeGuard([this] { m_readingAgain = false; });
    return read();
}

std::vector<ResultRow> ResultSet::rows(qint64 start, int count)
{
    return readAgainIfTakenAway([&] { return rowsOnce(start, count); });
}

std::vector<ResultRow> ResultSet::rowsOnce(qint64 start, int count)
{
    readingNow();
    if (holdsSnapshot()) {
        try {
            if (SnapshotReader *placed = reader())
                return placed->rows(start, count);
        } catch (const DbError &) {
            // e.g. a server that restarted took the cursor along: reported
            // once, and the next reads go without a snapshot
            dropSnapshot();
            throw;
        }
    } else if (SnapshotReader *placed = unchangedReader()) {
        std::vector<ResultRow> result = placed->rows(start, count);
        if (changeStamp() == m_stamp)
            return result;
        // changed while it read: the page as the database is now, and the
        // places are learnt again at the next read
    }
    return pageRows(start, count);
}

// Outside a snapshot every page sees the table as it is then: when its
// columns changed meanwhile, the page begins a new stretch.
std::vector<ResultRow> ResultSet::pageRows(qint64 start, int count)
{
    QSqlQuery query = m_connection.select(m_connection.dialect().pageStatement(m_statement, start, count));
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
    return readAgainIfTakenAway([&] { return rowCountOnce(); });
}

qint64 ResultSet::rowCountOnce()
{
    readingNow();
    if (!holdsSnapshot()) {
        SnapshotReader *placed = unchangedReader();
        const qint64 count = countedRows();
        if (placed && changeStamp() == m_stamp)
            placed->learnRowCount(count);
        return count;
    }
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

// A reader that walks the rows counts in its walk (a server cursor); where a
// count(*) is quicker, the reader learns its result (SQLite's rowids show
// then whether they leave no gap).
qint64 ResultSet::countInSnapshot()
{
    SnapshotReader *placed = reader();
    if (placed) {
        if (const std::optional<qint64> walked = placed->walkedRowCount())
            return *walked;
    }
    const qint64 count = countedRows();
    if (placed)
        placed->learnRowCount(count);
    return count;
}

qint64 ResultSet::countedRows()
{
    QSqlQuery query = m_connection.select(m_connection.dialect().countStatement(m_statement));
    const qint64 count = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    return count;
}

ResultSet::Tail ResultSet::tail(qint64 alignment, int count)
{
    return readAgainIfTakenAway([&] { return tailOnce(alignment, count); });
}

ResultSet::Tail ResultSet::tailOnce(qint64 alignment, int count)
{
    readingNow();
    const Dialect &dialect = m_connection.dialect();
    SnapshotReader *placed = holdsSnapshot() ? reader() : nullptr;
    // A reader that counts by walking steps back to the last page from there;
    // otherwise the last rows may come from the end of a table read backwards.
    const bool oneWalk = placed && placed->countsByWalking();
    const bool backwards = !oneWalk && dialect.readsFromTheEnd(m_connection, m_statement);
    // Two full passes (the count, then the far page) share what makes them
    // cheaper; a single pass goes quicker without.
    const std::unique_ptr<Dialect::ReadScope> scope =
        oneWalk || backwards ? nullptr : dialect.repeatedPasses(m_connection);
    Tail result;
    result.rowCount = rowCount();
    // Start at a multiple of `alignment`, so the caller can keep the rows in its pages.
    const qint64 wanted = qMax<qint64>(0, result.rowCount - count);
    result.start = alignment > 0 ? wanted / alignment * alignment : wanted;
    const int tailRows = int(result.rowCount - result.start);
    result.rows = backwards ? dialect.lastRowsFromTheEnd(m_connection, m_statement, tailRows) : rows(result.start, tailRows);
    return result;
}
