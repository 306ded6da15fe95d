#include "TQuery.h"

#include "Connection.h"
#include "ConnectionRegistry.h"
#include "WaitCursor.h"

#include <algorithm>

TQuery::TQuery(QObject *parent)
    : QObject(parent)
    , m_sql([this] { Close(); })
{
}

TQuery::~TQuery()
{
    closeQuietly();
}

void TQuery::setDatabaseName(const QString &alias)
{
    Close();
    m_databaseName = alias;
}

void TQuery::setActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void TQuery::Open()
{
    if (Active())
        return;
    WaitCursor wait;
    Connection &connection = ConnectionRegistry::connectionFor(m_databaseName);
    auto result = std::make_unique<ResultSet>(connection, m_sql.Text(), OpenRows);
    Page firstRows = result->takeFirstRows();
    const qint64 rowCount = qint64(firstRows.size());

    m_result = std::move(result);
    m_stretch = m_result->stretch();
    m_fieldNames = m_result->columnNames();
    m_pages.clear();
    m_pageUse.clear();
    m_knownRows = rowCount;
    m_rowCountComplete = rowCount < OpenRows;
    storeRows(0, std::move(firstRows));
    if (rowCount == 0)
        storePage(0, {});
    m_current = rowCount > 0 ? 0 : -1;
    m_bof = true;
    m_eof = rowCount == 0;

    emit activeChanged(true);
    emit knownRowCountChanged(m_knownRows, m_rowCountComplete);
    emit currentRowChanged(m_current);
    emit flagsChanged(m_bof, m_eof);
}

void TQuery::closeQuietly()
{
    m_result.reset();
    m_fieldNames.clear();
    m_pages.clear();
    m_pageUse.clear();
    m_current = -1;
    m_bof = m_eof = false;
    m_knownRows = 0;
    m_rowCountComplete = false;
}

void TQuery::Close()
{
    if (!Active())
        return;
    closeQuietly();
    emit activeChanged(false);
}

void TQuery::ExecSQL()
{
    Close();
    WaitCursor wait;
    ConnectionRegistry::connectionFor(m_databaseName).execute(m_sql.Text());
}

// A result that let its snapshot go while nobody read takes a new one at
// the next move, so the move shows the database as it is now.
void TQuery::resumeReading()
{
    if (!m_result->resting())
        return;
    m_result->resume();
    followStretch();
}

// The pages of an earlier stretch may not agree with the rows of the new
// one: they go, and the number of rows is known again as rows are read.
void TQuery::followStretch()
{
    if (m_result->stretch() == m_stretch)
        return;
    m_stretch = m_result->stretch();
    m_pages.clear();
    m_pageUse.clear();
    const bool fieldsChanged = m_fieldNames != m_result->columnNames();
    m_fieldNames = m_result->columnNames();
    if (m_rowCountComplete) {
        m_rowCountComplete = false;
        emit knownRowCountChanged(m_knownRows, false);
    }
    // A view may be painting the very cell that began the stretch.
    QMetaObject::invokeMethod(
        this, [this, fieldsChanged] { emit rowsReplaced(fieldsChanged); }, Qt::QueuedConnection);
}

void TQuery::First()
{
    if (!Active())
        return;
    resumeReading();
    const bool empty = !rowExists(0);
    moveTo(empty ? -1 : 0, true, empty);
}

void TQuery::Last()
{
    if (!Active())
        return;
    resumeReading();
    if (!m_rowCountComplete) {
        WaitCursor wait;
        // The rows a view shows at the end come in the same read.
        ResultSet::Tail tail = m_result->tail(PageSize, qMax(PageSize, m_showCount));
        followStretch();
        learnRowCount(tail.rowCount, true);
        storeRows(tail.start, std::move(tail.rows));
    }
    const bool empty = m_knownRows == 0;
    moveTo(m_knownRows - 1, empty, true);
}

void TQuery::Next()
{
    if (!Active() || m_eof)
        return;
    resumeReading();
    if (rowExists(m_current + 1))
        moveTo(m_current + 1, false, false);
    else
        moveTo(m_current, false, true);
}

void TQuery::Prior()
{
    if (!Active() || m_bof)
        return;
    resumeReading();
    if (m_current > 0)
        moveTo(m_current - 1, false, false);
    else
        moveTo(m_current, true, false);
}

void TQuery::MoveBy(qint64 distance)
{
    if (!Active() || distance == 0 || m_current < 0)
        return;
    resumeReading();
    const qint64 target = m_current + distance;
    if (distance < 0) {
        if (target >= 0)
            moveTo(target, false, false);
        else
            moveTo(0, true, false);
        return;
    }
    if (rowExists(target)) {
        moveTo(target, false, false);
        return;
    }
    if (!m_rowCountComplete) {
        const qint64 rows = m_result->rowCount();
        followStretch();
        learnRowCount(rows, true);
    }
    if (m_knownRows > 0)
        moveTo(m_knownRows - 1, false, true);
}

qint64 TQuery::RecordCount()
{
    if (!Active())
        return 0;
    if (!m_rowCountComplete) {
        WaitCursor wait;
        learnRowCount(m_result->rowCount(), true);
    }
    return m_knownRows;
}

std::vector<ResultRow> TQuery::ReadRows(qint64 start, int count)
{
    if (!Active() || start < 0 || count <= 0)
        return {};
    return m_result->rows(start, count);
}

quint64 TQuery::ReadingStretch() const
{
    return m_result ? m_result->stretch() : 0;
}

void TQuery::FetchRowsUpTo(qint64 row)
{
    if (Active())
        rowExists(row);
}

QVariant TQuery::Value(qint64 row, int column)
{
    if (!Active() || row < 0 || column < 0 || column >= FieldCount() || !rowExists(row))
        return {};
    const Page &rows = page(row / PageSize);
    const auto index = size_t(row % PageSize);
    return index < rows.size() ? rows[index][column] : QVariant();
}

bool TQuery::rowExists(qint64 row)
{
    if (row < 0)
        return false;
    if (row < m_knownRows)
        return true;
    if (m_rowCountComplete)
        return false;
    page(row / PageSize);
    return row < m_knownRows;
}

const TQuery::Page &TQuery::page(qint64 pageIndex)
{
    const auto cached = m_pages.find(pageIndex);
    if (cached != m_pages.end()) {
        markUsed(cached->second);
        return cached->second.rows;
    }
    // Pages come in groups where the engine prefers fewer, larger reads.
    const qint64 group = qMax<qint64>(1, m_result->rowsPerRead() / PageSize);
    const qint64 firstPage = pageIndex / group * group;
    const qint64 endPage = std::max(pageIndex + pagesToReadFrom(pageIndex), firstPage + group);
    const qint64 start = firstPage * PageSize;
    const qint64 wanted = (endPage - firstPage) * PageSize;
    std::vector<ResultRow> rows = m_result->rows(start, int(wanted));
    followStretch();
    const qint64 end = start + qint64(rows.size());
    if (qint64(rows.size()) == wanted)
        learnRowCount(end, false);
    else if (!rows.empty() || start <= m_knownRows)
        learnRowCount(end, true);
    else // a page past the known rows came back empty: ask how many there are
        learnRowCount(m_result->rowCount(), true);
    storeRows(start, std::move(rows));
    if (m_pages.find(pageIndex) == m_pages.end()) // past the end
        storePage(pageIndex, {});
    return m_pages.at(pageIndex).rows;
}

void TQuery::ShowingRows(qint64 top, int count)
{
    m_showTop = top;
    m_showCount = count;
}

// The page itself, and the pages after it that the rows on show need and
// that are not at hand.
qint64 TQuery::pagesToReadFrom(qint64 pageIndex) const
{
    const qint64 firstShown = m_showTop / PageSize;
    const qint64 lastShown = (m_showTop + qMax(m_showCount, 1) - 1) / PageSize;
    qint64 pages = 1;
    if (pageIndex >= firstShown && pageIndex <= lastShown) {
        while (pageIndex + pages <= lastShown && m_pages.find(pageIndex + pages) == m_pages.end())
            ++pages;
    }
    return pages;
}

// Keeps rows that start on a page boundary as the pages they make up.
void TQuery::storeRows(qint64 start, std::vector<ResultRow> rows)
{
    for (size_t offset = 0; offset < rows.size(); offset += PageSize) {
        const size_t end = std::min(rows.size(), offset + PageSize);
        Page page(std::make_move_iterator(rows.begin() + offset), std::make_move_iterator(rows.begin() + end));
        storePage((start + qint64(offset)) / PageSize, std::move(page));
    }
}

void TQuery::storePage(qint64 pageIndex, Page rows)
{
    const auto [stored, isNew] = m_pages.try_emplace(pageIndex);
    stored->second.rows = std::move(rows);
    if (isNew)
        stored->second.use = m_pageUse.insert(m_pageUse.begin(), pageIndex);
    else
        markUsed(stored->second);
    while (m_pageUse.size() > size_t(CachedPages)) {
        m_pages.erase(m_pageUse.back());
        m_pageUse.pop_back();
    }
}

// Every cell painted asks for its page, so this is a hot path: the page
// knows its place in the list and moves to the front without a search.
void TQuery::markUsed(CachedPage &page)
{
    m_pageUse.splice(m_pageUse.begin(), m_pageUse, page.use);
}

// Other clients may add or remove rows while a result is looked at; what the
// engine says last is what counts, and the current row stays inside it.
void TQuery::learnRowCount(qint64 knownRows, bool complete)
{
    const qint64 before = m_knownRows;
    const bool completeBefore = m_rowCountComplete;
    m_knownRows = complete ? knownRows : std::max(m_knownRows, knownRows);
    m_rowCountComplete = m_rowCountComplete || complete;
    if (complete && m_knownRows < before) {
        for (auto it = m_pages.begin(); it != m_pages.end();) {
            if (it->first * PageSize >= m_knownRows) {
                m_pageUse.erase(it->second.use);
                it = m_pages.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (m_knownRows != before || m_rowCountComplete != completeBefore)
        emit knownRowCountChanged(m_knownRows, m_rowCountComplete);
    if (m_current >= m_knownRows)
        moveTo(m_knownRows - 1, m_knownRows == 0, true);
}

void TQuery::moveTo(qint64 row, bool bof, bool eof)
{
    if (row != m_current) {
        m_current = row;
        emit currentRowChanged(m_current);
    }
    setFlags(bof, eof);
}

void TQuery::setFlags(bool bof, bool eof)
{
    if (bof == m_bof && eof == m_eof)
        return;
    m_bof = bof;
    m_eof = eof;
    emit flagsChanged(m_bof, m_eof);
}
