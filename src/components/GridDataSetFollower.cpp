/*
 * Maps a window of result rows onto the view: row n of the model is result row top + n. Changes of
 * the dataset, the scroll bar and the viewport's size end in showWindow, which fetches rows, sets
 * the model's window, places the scroll bar and the current cell, and paints the selection. Moves
 * made by the user go the other way, through moveDataSet. Two members tie the paths together:
 * m_syncing stops signals caused by the grid's own updates from coming back as user moves, and
 * m_selecting tells whatever runs during a move how to change the selection.
 */
#include "GridDataSetFollower.h"

#include "EventGuard.h"
#include "GridSelectionController.h"
#include "GridView.h"
#include "TDBGridModel.h"
#include "TQuery.h"

#include <QHeaderView>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
const int wheelRows = 3;
} // namespace

GridDataSetFollower::GridDataSetFollower(GridView *view, QScrollBar *scrollBar, TDBGridModel *model,
                                         GridSelectionController &selection, std::function<TQuery *()> dataSet)
    : m_view(view)
    , m_scrollBar(scrollBar)
    , m_model(model)
    , m_selection(selection)
    , m_dataSet(std::move(dataSet))
{
    m_view->viewport()->installEventFilter(this);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &GridDataSetFollower::scrolledTo);
    // The view must already have its model here: setting a model on a view gives it a new
    // selection model, and this connection would stay with the old one.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &GridDataSetFollower::viewCurrentChanged);
    // Queued, so that the dataset is not closed and no box opens inside the model call that
    // emitted the signal.
    connect(m_model, &TDBGridModel::readFailed, this, &GridDataSetFollower::readFailed, Qt::QueuedConnection);
    // Reordered columns would put a selection of shown columns on other
    // fields: it starts again at the current cell.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this] { followCurrentCell(m_selecting); });
}

TQuery *GridDataSetFollower::openDataSet() const
{
    TQuery *query = m_dataSet();
    return query && query->Active() ? query : nullptr;
}

void GridDataSetFollower::resultChanged()
{
    // Setting the range, the model's window and the current index all emit signals. With the flag
    // set, scrolledTo and viewCurrentChanged ignore them. Nested rollbacks restore the value they
    // found, so the flag stays set until the outermost one ends.
    const QScopedValueRollback sync(m_syncing, true);
    m_model->setDataSet(m_dataSet());
    m_scrollBar->setRange(0, 0);
    m_currentColumn = 0;
    m_selection.clear();
    if (!openDataSet())
        return;
    moveSelectionToCurrentCell();
    // The order matters: the columns are fitted to rows that must be on show already, and the
    // scroll range depends on how many rows that first read made known.
    showWindow(0);
    m_view->fitColumnsToShownRows();
    updateScrollRange();
}

// The selection moves first: painted as the rows on show change, it would
// otherwise be painted a second time, a step behind.
void GridDataSetFollower::currentRowChanged()
{
    moveSelectionToCurrentCell();
    showCurrentRow();
}

void GridDataSetFollower::knownRowsChanged()
{
    // Rows may become known while showWindow is fetching them. Then m_syncing is set and only the
    // range is updated, as showing the window again would nest one showWindow in another.
    updateScrollRange();
    if (openDataSet() && !m_syncing)
        showWindow(m_model->top());
}

// A new stretch of reading: the rows on screen are read and shown again as
// they are now.
void GridDataSetFollower::rowsReplaced()
{
    EventGuard::Run([this] {
        showWindow(m_model->top());
        m_model->rowsReplaced();
    });
}

void GridDataSetFollower::readFailed(const QString &message)
{
    // Closing the dataset and showing the box can let further failures arrive. They are dropped
    // until the box is closed; after that the flag is cleared, so a failure of a later result is
    // reported again.
    if (m_readFailed)
        return;
    m_readFailed = true;
    if (TQuery *query = m_dataSet())
        query->Close();
    EventGuard::Report(message);
    m_readFailed = false;
}

void GridDataSetFollower::showCurrentRow()
{
    TQuery *query = openDataSet();
    if (!query)
        return;
    // Scrolls by the least that brings the row into view. With top 100 and 20 full rows, row 95
    // gives top 95, row 120 gives top 101, and row 110 leaves the top alone.
    const qint64 current = query->RecNo();
    qint64 top = m_model->top();
    const int full = m_view->fullyVisibleRows();
    if (current >= 0 && current < top)
        top = current;
    else if (current >= top + full)
        top = current - full + 1;
    showWindow(top);
}

// Shows the rows from `top` on, reading them first.
void GridDataSetFollower::showWindow(qint64 top)
{
    const QScopedValueRollback sync(m_syncing, true);
    TQuery *query = openDataSet();
    if (!query) {
        m_model->setWindow(0, 0);
        return;
    }
    const int onScreen = m_view->rowsOnScreen();
    const int full = m_view->fullyVisibleRows();
    // The fetch comes before the clamping, because it can raise the known row count that limits
    // the top.
    query->FetchRowsUpTo(qMax<qint64>(0, top) + onScreen);
    const qint64 known = query->KnownRowCount();
    // With 50 known rows and 20 fully visible, a top of 45 becomes 30, so the last page is filled.
    // A result shorter than a page gives top 0.
    top = qBound<qint64>(0, top, qMax<qint64>(0, known - full));
    const int rows = int(qBound<qint64>(0, known - top, qint64(onScreen)));
    m_model->setWindow(top, rows);
    if (m_scrollBar->value() != top)
        m_scrollBar->setValue(int(qMin<qint64>(top, m_scrollBar->maximum())));
    showCurrentCell(query->RecNo(), top, rows);
    // Painted last, since setting the view's current index may change what the view itself has
    // selected.
    m_selection.paint();
}

// The view's current cell on the dataset's `current` row, when that is
// among the `rows` shown from `top`.
void GridDataSetFollower::showCurrentCell(qint64 current, qint64 top, int rows)
{
    // The index is relative to the window: result row 105 with top 100 is model row 5.
    if (current >= top && current < top + rows && m_model->columnCount() > 0)
        m_view->setCurrentIndex(m_model->index(int(current - top), m_currentColumn));
    else // it would stay on the window's row, now another result row
        m_view->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
}

void GridDataSetFollower::updateScrollRange()
{
    TQuery *query = openDataSet();
    const qint64 known = query ? query->KnownRowCount() : 0;
    // The largest top that still fills the view: 1000 known rows with 20 fully visible give 980.
    // The scroll bar holds an int, so larger values are capped.
    const qint64 last = qMax<qint64>(0, known - m_view->fullyVisibleRows());
    const QScopedValueRollback sync(m_syncing, true);
    m_scrollBar->setRange(0, int(qMin<qint64>(last, std::numeric_limits<int>::max())));
    m_scrollBar->setPageStep(m_view->fullyVisibleRows());
    // Set after the range, because the scroll bar clamps a value to the range it has at that
    // moment.
    m_scrollBar->setValue(int(qMin<qint64>(m_model->top(), m_scrollBar->maximum())));
}

void GridDataSetFollower::scrolledTo(int top)
{
    if (m_syncing)
        return;
    EventGuard::Run([this, top] {
        TQuery *query = openDataSet();
        if (!query)
            return;
        // At the end of the bar, with more rows possibly to come, another page is read ahead;
        // showWindow alone would fetch no further than the rows on screen.
        if (top >= m_scrollBar->maximum() && !query->RowCountComplete())
            query->FetchRowsUpTo(qint64(top) + m_view->fullyVisibleRows() + TQuery::PageSize);
        showWindow(top);
    });
}

void GridDataSetFollower::scrollByWheel(int steps)
{
    // A positive step is a turn away from the user and scrolls up: two steps take 6 from the
    // value. The change reaches the rows through valueChanged and scrolledTo.
    if (steps != 0)
        m_scrollBar->setValue(m_scrollBar->value() - steps * wheelRows);
}

// The rows on show follow the viewport's size; the wheel scrolls them.
bool GridDataSetFollower::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view->viewport())
        return QObject::eventFilter(watched, event);
    // The window comes first, as a taller viewport may fetch rows that lengthen the range. The
    // event then goes on to the view, while a wheel event is consumed so that the view does not
    // scroll by itself as well.
    if (event->type() == QEvent::Resize) {
        EventGuard::Run([this] {
            showWindow(m_model->top());
            updateScrollRange();
        });
    } else if (event->type() == QEvent::Wheel) {
        scrollByWheel(static_cast<QWheelEvent *>(event)->angleDelta().y() / 120);
        return true;
    }
    return false;
}

// A move the view made itself: the dataset follows it.
void GridDataSetFollower::viewCurrentChanged()
{
    if (m_syncing)
        return;
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    m_currentColumn = current.column();
    // MoveBy is relative: with top 100, view row 5 and the dataset on row 98, the target is 105
    // and the move is 7.
    const qint64 target = m_model->top() + current.row();
    moveDataSet([target](TQuery &query) { query.MoveBy(target - query.RecNo()); });
    // Needed even if the row stayed the same, since a change of column alone does not move the
    // dataset.
    followCurrentCell(m_selecting);
}

void GridDataSetFollower::moveDataSet(const std::function<void(TQuery &)> &move)
{
    EventGuard::Run([this, &move] {
        if (TQuery *query = openDataSet())
            move(*query);
    });
}

// The selection after the current cell moved: from the anchor to it when
// extending, otherwise only it (or its row).
void GridDataSetFollower::moveSelectionToCurrentCell()
{
    // A negative RecNo means there is no current row, so nothing is left selected.
    TQuery *query = openDataSet();
    if (!query || query->RecNo() < 0)
        m_selection.clear();
    else
        m_selection.moveTo({query->RecNo(), currentColumn()}, m_selecting);
}

bool GridDataSetFollower::hasOpenResult() const
{
    return openDataSet() != nullptr;
}

qint64 GridDataSetFollower::currentRow() const
{
    const TQuery *query = openDataSet();
    return query ? query->RecNo() : -1;
}

int GridDataSetFollower::currentColumn() const
{
    // m_currentColumn is the model's index; callers get the position among the titles, which
    // differs once columns have been reordered.
    return m_view->horizontalHeader()->visualIndex(m_currentColumn);
}

void GridDataSetFollower::moveRow(const std::function<void(TQuery &)> &move, GridSelection::Move selecting)
{
    // A currentRowChanged that arrives while the move runs reads m_selecting, so the mode must be
    // set before the move and is restored after it, also when an error is thrown.
    const QScopedValueRollback scope(m_selecting, selecting);
    moveDataSet(move);
}

void GridDataSetFollower::moveToColumn(int visualColumn, GridSelection::Move selecting)
{
    const int columns = m_model->columnCount();
    if (columns == 0)
        return;
    const QScopedValueRollback scope(m_selecting, selecting);
    // Clamping lets callers pass a neighbour without checking: -1 stays on the first column and
    // the column count on the last.
    m_currentColumn = m_view->horizontalHeader()->logicalIndex(qBound(0, visualColumn, columns - 1));
    moveSelectionToCurrentCell();
    EventGuard::Run([this] { showCurrentRow(); });
}

void GridDataSetFollower::goToCell(GridSelection::Cell cell, GridSelection::Move selecting)
{
    TQuery *query = openDataSet();
    const int columns = m_model->columnCount();
    if (!query || query->KnownRowCount() == 0 || columns == 0)
        return;
    const QScopedValueRollback scope(m_selecting, selecting);
    // The column is set before the dataset moves, so that a currentRowChanged during the move
    // already selects up to the new cell.
    m_currentColumn = m_view->horizontalHeader()->logicalIndex(qBound(0, cell.column, columns - 1));
    // The limit is the rows known so far, so going to a cell past them does not ask for the
    // result's full size.
    const qint64 row = qBound<qint64>(0, cell.row, query->KnownRowCount() - 1);
    moveDataSet([row](TQuery &q) { q.MoveBy(row - q.RecNo()); });
    // Done here as well because the dataset may already be on that row, and then only the column
    // or the selection mode changes.
    moveSelectionToCurrentCell();
    EventGuard::Run([this] { showCurrentRow(); });
}

void GridDataSetFollower::followCurrentCell(GridSelection::Move selecting)
{
    const QScopedValueRollback scope(m_selecting, selecting);
    moveSelectionToCurrentCell();
    m_selection.paint();
}
