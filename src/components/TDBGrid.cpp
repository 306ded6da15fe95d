#include "TDBGrid.h"

#include "ErrorText.h"
#include "EventGuard.h"
#include "GridCopy.h"
#include "TDBGridModel.h"
#include "TDataSource.h"
#include "TQuery.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QWheelEvent>

namespace {
const int wheelRows = 3;
const int maximumInitialColumnWidth = 200;

// The view inside the grid. QAbstractItemView jumps to the next row whose
// text starts with a typed (or composed) letter and turns input methods off
// on cells that cannot be edited; the grid's rows move only with the dataset,
// and the grid accepts composed input like the edits do.
class GridView : public QTableView
{
public:
    using QTableView::QTableView;

    void keyboardSearch(const QString &) override {}

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override
    {
        QTableView::currentChanged(current, previous);
        setAttribute(Qt::WA_InputMethodEnabled, true);
    }
};
} // namespace

TDBGrid::TDBGrid(QWidget *parent)
    : QFrame(parent)
    , m_view(new GridView(this))
    , m_scrollBar(new QScrollBar(Qt::Vertical, this))
    , m_model(new TDBGridModel(this))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_scrollBar);

    m_view->setModel(m_model);
    m_view->setFrameStyle(QFrame::NoFrame);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid keeps its selection itself, in result rows (m_selection), and
    // shows it in the view; the view selects nothing on its own.
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_view->setDragDropMode(QAbstractItemView::NoDragDrop);
    m_view->setTabKeyNavigation(true);
    m_view->setShowGrid(true);
    m_view->setWordWrap(false);
    m_view->setAttribute(Qt::WA_InputMethodEnabled, true);
    m_view->horizontalHeader()->setSectionsMovable(true);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_view->horizontalHeader()->setHighlightSections(false);
    QHeaderView *indicator = m_view->verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setMinimumSectionSize(1);
    indicator->setDefaultSectionSize(rowHeight());
    indicator->setFixedWidth(12);
    indicator->setSectionsClickable(false);
    m_model->paintIndicator(palette());
    setFocusProxy(m_view);
    setFocusPolicy(Qt::StrongFocus);

    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    indicator->viewport()->installEventFilter(this);
    createActions();
    m_scrollBar->setRange(0, 0);
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &TDBGrid::scrolledTo);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &TDBGrid::viewCurrentChanged);
    connect(m_model, &TDBGridModel::readFailed, this, &TDBGrid::readFailed, Qt::QueuedConnection);
    connect(m_model, &TDBGridModel::indicatorMoved, indicator->viewport(), qOverload<>(&QWidget::update));
    // Reordered columns would put a selection of shown columns on other
    // fields: it starts again at the current cell.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionMoved, this, &TDBGrid::followCurrentCell);
}

// The context menu's entries, whose shortcuts work wherever the grid has the focus.
void TDBGrid::createActions()
{
    m_copy = new QAction(QStringLiteral("복사"), this);
    m_copy->setShortcuts(QKeySequence::Copy);
    connect(m_copy, &QAction::triggered, this, [this] { copySelection(false); });
    m_copyWithTitles = new QAction(QStringLiteral("머리글 포함 복사"), this);
    connect(m_copyWithTitles, &QAction::triggered, this, [this] { copySelection(true); });
    m_selectAll = new QAction(QStringLiteral("모두 선택"), this);
    m_selectAll->setShortcuts(QKeySequence::SelectAll);
    connect(m_selectAll, &QAction::triggered, this, &TDBGrid::selectAll);

    m_menu = new QMenu(this);
    for (QAction *action : {m_copy, m_copyWithTitles, m_selectAll}) {
        action->setShortcutContext(Qt::WidgetShortcut);
        m_view->addAction(action);
        m_menu->addAction(action);
    }
    for (QAbstractScrollArea *area : std::initializer_list<QAbstractScrollArea *>{m_view, m_view->verticalHeader()}) {
        area->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(area, &QWidget::customContextMenuRequested, this,
                [this, area](QPoint position) { m_menu->popup(area->viewport()->mapToGlobal(position)); });
    }
    updateActions();
}

// The row indicator takes its colours from the palette: drawn again when it changes.
void TDBGrid::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        m_model->paintIndicator(palette());
}

TQuery *TDBGrid::dataSet() const
{
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

void TDBGrid::setDataSource(TDataSource *dataSource)
{
    if (m_dataSource)
        disconnect(m_dataSource, nullptr, this, nullptr);
    m_dataSource = dataSource;
    if (m_dataSource) {
        connect(m_dataSource, &TDataSource::dataSetChanged, this, &TDBGrid::resultChanged);
        connect(m_dataSource, &TDataSource::activeChanged, this, &TDBGrid::resultChanged);
        connect(m_dataSource, &TDataSource::currentRowChanged, this, &TDBGrid::currentRowChanged);
        connect(m_dataSource, &TDataSource::knownRowCountChanged, this, &TDBGrid::knownRowsChanged);
        connect(m_dataSource, &TDataSource::rowsReplaced, this, &TDBGrid::rowsReplaced);
    }
    resultChanged();
}

QFont TDBGrid::TitleFont() const
{
    return m_view->horizontalHeader()->font();
}

void TDBGrid::setTitleFont(const QFont &font)
{
    m_view->horizontalHeader()->setFont(font);
}

int TDBGrid::rowHeight() const
{
    return m_view->fontMetrics().height() + 4;
}

int TDBGrid::fullyVisibleRows() const
{
    return qMax(1, m_view->viewport()->height() / rowHeight());
}

void TDBGrid::resultChanged()
{
    const QScopedValueRollback sync(m_syncing, true);
    m_model->setDataSet(dataSet());
    m_scrollBar->setRange(0, 0);
    m_currentColumn = 0;
    m_selection.clear();
    updateActions();
    TQuery *query = dataSet();
    if (!query || !query->Active())
        return;
    moveSelectionToCurrentCell();
    showWindow(0);
    // Sized from the rows on screen only, with room for longer values further down.
    m_view->resizeColumnsToContents();
    const int spare = m_view->fontMetrics().horizontalAdvance(QStringLiteral("한글"));
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_view->setColumnWidth(column, qMin(m_view->columnWidth(column) + spare, maximumInitialColumnWidth));
    updateScrollRange();
}

// The selection moves first: painted as the rows on show change, it would
// otherwise be painted a second time, a step behind.
void TDBGrid::currentRowChanged()
{
    moveSelectionToCurrentCell();
    showCurrentRow();
}

void TDBGrid::showCurrentRow()
{
    TQuery *query = dataSet();
    if (!query || !query->Active())
        return;
    const qint64 current = query->RecNo();
    qint64 top = m_model->top();
    const int full = fullyVisibleRows();
    if (current >= 0 && current < top)
        top = current;
    else if (current >= top + full)
        top = current - full + 1;
    showWindow(top);
}

void TDBGrid::knownRowsChanged()
{
    updateActions();
    updateScrollRange();
    TQuery *query = dataSet();
    if (query && query->Active() && !m_syncing)
        showWindow(m_model->top());
}

// A new stretch of reading: the rows on screen are read and shown again as
// they are now; new columns make a new grid.
void TDBGrid::rowsReplaced(bool fieldsChanged)
{
    if (fieldsChanged) {
        resultChanged();
        return;
    }
    EventGuard::Run([this] {
        showWindow(m_model->top());
        m_model->rowsReplaced();
    });
}

void TDBGrid::updateScrollRange()
{
    TQuery *query = dataSet();
    const qint64 known = query && query->Active() ? query->KnownRowCount() : 0;
    const qint64 last = qMax<qint64>(0, known - fullyVisibleRows());
    const QScopedValueRollback sync(m_syncing, true);
    m_scrollBar->setRange(0, int(qMin<qint64>(last, std::numeric_limits<int>::max())));
    m_scrollBar->setPageStep(fullyVisibleRows());
    m_scrollBar->setValue(int(qMin<qint64>(m_model->top(), m_scrollBar->maximum())));
}

// Shows the rows from `top` on, reading them first, so that painting never
// has to go to the engine.
void TDBGrid::showWindow(qint64 top)
{
    const QScopedValueRollback sync(m_syncing, true);
    TQuery *query = dataSet();
    if (!query || !query->Active()) {
        m_model->setWindow(0, 0);
        return;
    }
    const int onScreen = (m_view->viewport()->height() + rowHeight() - 1) / rowHeight();
    const int full = fullyVisibleRows();
    query->FetchRowsUpTo(qMax<qint64>(0, top) + onScreen);
    const qint64 known = query->KnownRowCount();
    top = qBound<qint64>(0, top, qMax<qint64>(0, known - full));
    const int rows = int(qBound<qint64>(0, known - top, qint64(onScreen)));
    m_model->setWindow(top, rows);
    if (m_scrollBar->value() != top)
        m_scrollBar->setValue(int(qMin<qint64>(top, m_scrollBar->maximum())));

    const qint64 current = query->RecNo();
    if (current >= top && current < top + rows && m_model->columnCount() > 0)
        m_view->setCurrentIndex(m_model->index(int(current - top), m_currentColumn));
    else // it would stay on the window's row, now another result row
        m_view->selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    paintSelection();
}

void TDBGrid::scrolledTo(int top)
{
    if (m_syncing)
        return;
    EventGuard::Run([this, top] {
        TQuery *query = dataSet();
        if (!query || !query->Active())
            return;
        if (top >= m_scrollBar->maximum() && !query->RowCountComplete())
            query->FetchRowsUpTo(qint64(top) + fullyVisibleRows() + TQuery::PageSize);
        showWindow(top);
    });
}

void TDBGrid::viewCurrentChanged()
{
    if (m_syncing)
        return;
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    m_currentColumn = current.column();
    const qint64 target = m_model->top() + current.row();
    moveDataSet([target](TQuery &query) { query.MoveBy(target - query.RecNo()); });
    followCurrentCell();
}

void TDBGrid::moveDataSet(const std::function<void(TQuery &)> &move)
{
    EventGuard::Run([this, &move] {
        if (TQuery *query = dataSet(); query && query->Active())
            move(*query);
    });
}

// Tab walks the cells in the order the titles show them, row after row. At
// either end of the result it leaves the grid, as Ctrl+Tab always does, so
// the keyboard is never caught in it.
void TDBGrid::tabKey(bool forward, bool control)
{
    if (control || !moveToNeighbourCell(forward))
        focusNextPrevChild(forward);
}

bool TDBGrid::moveToNeighbourCell(bool forward)
{
    TQuery *query = dataSet();
    const QModelIndex current = m_view->currentIndex();
    const int columns = m_model->columnCount();
    if (!query || !query->Active() || !current.isValid() || columns == 0)
        return false;
    const QHeaderView *titles = m_view->horizontalHeader();
    const int next = titles->visualIndex(current.column()) + (forward ? 1 : -1);
    if (next >= 0 && next < columns) {
        moveToColumn(next);
        return true;
    }
    const qint64 row = query->RecNo();
    moveDataSet([forward](TQuery &q) { forward ? q.Next() : q.Prior(); });
    if (query->RecNo() == row)
        return false;
    moveToColumn(forward ? 0 : columns - 1);
    return true;
}

// Makes the cell of the current row in a shown column current, bringing the
// current row back into view.
void TDBGrid::moveToColumn(int visualColumn)
{
    const int columns = m_model->columnCount();
    if (columns == 0)
        return;
    m_currentColumn = m_view->horizontalHeader()->logicalIndex(qBound(0, visualColumn, columns - 1));
    moveSelectionToCurrentCell();
    EventGuard::Run([this] { showCurrentRow(); });
}

bool TDBGrid::handleKey(const QKeyEvent &event)
{
    // Copy and select all come as shortcuts of the grid's actions and get
    // here only while those are disabled: the view would copy a cell. The
    // result is read-only: nothing is pasted into it or cut from it.
    if (event.matches(QKeySequence::Copy) || event.matches(QKeySequence::SelectAll)
        || event.matches(QKeySequence::Paste) || event.matches(QKeySequence::Cut))
        return true;
    const bool control = event.modifiers() & Qt::ControlModifier;
    const bool shift = event.modifiers() & Qt::ShiftModifier;
    switch (event.key()) {
    case Qt::Key_Tab:
        tabKey(!shift, control);
        return true;
    case Qt::Key_Backtab:
        tabKey(false, control);
        return true;
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        return true; // the result is read-only: no row is inserted or deleted
    default:
        break;
    }
    const QScopedValueRollback selecting(m_selectionMove, shift ? SelectionMove::Extend : SelectionMove::Collapse);
    return moveKey(event.key(), control);
}

// The keys that move the current cell; with Shift they extend the selection.
bool TDBGrid::moveKey(int key, bool control)
{
    const int column = m_view->horizontalHeader()->visualIndex(m_currentColumn);
    switch (key) {
    case Qt::Key_Up: moveDataSet([](TQuery &q) { q.Prior(); }); break;
    case Qt::Key_Down: moveDataSet([](TQuery &q) { q.Next(); }); break;
    case Qt::Key_PageUp: moveDataSet([this](TQuery &q) { q.MoveBy(-fullyVisibleRows()); }); break;
    case Qt::Key_PageDown: moveDataSet([this](TQuery &q) { q.MoveBy(fullyVisibleRows()); }); break;
    case Qt::Key_Home:
        if (control)
            moveDataSet([](TQuery &q) { q.First(); });
        else
            moveToColumn(0);
        break;
    case Qt::Key_End:
        if (control)
            moveDataSet([](TQuery &q) { q.Last(); });
        else
            moveToColumn(m_model->columnCount() - 1);
        break;
    case Qt::Key_Left: moveToColumn(column - 1); break;
    case Qt::Key_Right: moveToColumn(column + 1); break;
    default: return false;
    }
    followCurrentCell(); // also when the dataset did not move
    return true;
}

bool TDBGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress && handleKey(*static_cast<QKeyEvent *>(event)))
        return true;
    const bool onCells = watched == m_view->viewport();
    if ((onCells || watched == m_view->verticalHeader()->viewport()) && mouseEvent(event, !onCells))
        return true;
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        EventGuard::Run([this] {
            showWindow(m_model->top());
            updateScrollRange();
        });
    if (watched == m_view->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        const int steps = wheel->angleDelta().y() / 120;
        if (steps != 0)
            m_scrollBar->setValue(m_scrollBar->value() - steps * wheelRows);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// A cell that cannot be read means the result is gone (a lost connection, a
// dropped table): report it once and close the dataset instead of failing
// again at every repaint.
void TDBGrid::readFailed(const QString &message)
{
    if (m_readFailed)
        return;
    m_readFailed = true;
    if (TQuery *query = dataSet())
        query->Close();
    EventGuard::Report(message);
    m_readFailed = false;
}

// A press on a cell makes it current and starts a selection there (with
// Shift, extends the selection to it); a press on the row indicator does the
// same with whole rows; moving with the button held extends the selection.
// The view never sees these, so it selects nothing and starts no drag.
bool TDBGrid::mouseEvent(QEvent *event, bool onIndicator)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return mousePressed(*static_cast<QMouseEvent *>(event), onIndicator);
    case QEvent::MouseMove: {
        const auto *move = static_cast<QMouseEvent *>(event);
        if (m_drag == Drag::None || !(move->buttons() & Qt::LeftButton))
            return false;
        goToCell(cellAt(move->position().toPoint(), onIndicator),
                 m_drag == Drag::Rows ? SelectionMove::ExtendRows : SelectionMove::Extend);
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_drag = Drag::None;
        return true;
    default:
        return false;
    }
}

bool TDBGrid::mousePressed(const QMouseEvent &event, bool onIndicator)
{
    m_view->setFocus(Qt::MouseFocusReason);
    const QPoint position = event.position().toPoint();
    const int shownRow = m_view->rowAt(position.y());
    if (shownRow < 0 || (!onIndicator && m_view->columnAt(position.x()) < 0))
        return true; // past the last row or column: no cell there
    const GridSelection::Cell cell = cellAt(position, onIndicator);
    const bool extend = event.modifiers() & Qt::ShiftModifier;
    if (event.button() == Qt::LeftButton) {
        m_drag = onIndicator ? Drag::Rows : Drag::Cells;
        if (onIndicator)
            goToCell(cell, extend ? SelectionMove::ExtendRows : SelectionMove::SelectRows);
        else
            goToCell(cell, extend ? SelectionMove::Extend : SelectionMove::Collapse);
    } else if (event.button() == Qt::RightButton && !m_selection.contains(cell, m_model->columnCount())) {
        // The context menu then acts on the cell (or row) clicked.
        goToCell(cell, onIndicator ? SelectionMove::SelectRows : SelectionMove::Collapse);
    }
    return true;
}

// The cell under a point of the view (or of the indicator column: the
// current row's column there). A point past an edge gives the cell just
// beyond it, so that a drag over the edge scrolls on.
GridSelection::Cell TDBGrid::cellAt(QPoint position, bool onIndicator) const
{
    const int full = fullyVisibleRows();
    const int shownRow = m_view->rowAt(position.y());
    const int rowOffset = position.y() < 0 ? -1 : shownRow < 0 ? full : qMin(shownRow, full);

    const QHeaderView *titles = m_view->horizontalHeader();
    const int width = m_view->viewport()->width();
    int column = titles->visualIndex(m_currentColumn);
    if (!onIndicator && position.x() < 0)
        column = titles->visualIndexAt(0) - 1;
    else if (!onIndicator && position.x() >= width)
        column = titles->visualIndexAt(width - 1) + 1;
    else if (!onIndicator)
        column = titles->visualIndexAt(position.x());
    if (column < 0 && !onIndicator && position.x() >= 0) // right of the last column
        column = m_model->columnCount() - 1;
    return {m_model->top() + rowOffset, qBound(0, column, qMax(0, m_model->columnCount() - 1))};
}

// Makes `cell` current, moving the dataset there, and changes the selection as `move` says.
void TDBGrid::goToCell(GridSelection::Cell cell, SelectionMove move)
{
    TQuery *query = dataSet();
    const int columns = m_model->columnCount();
    if (!query || !query->Active() || query->KnownRowCount() == 0 || columns == 0)
        return;
    const QScopedValueRollback selecting(m_selectionMove, move);
    m_currentColumn = m_view->horizontalHeader()->logicalIndex(qBound(0, cell.column, columns - 1));
    const qint64 row = qBound<qint64>(0, cell.row, query->KnownRowCount() - 1);
    moveDataSet([row](TQuery &q) { q.MoveBy(row - q.RecNo()); });
    moveSelectionToCurrentCell();
    EventGuard::Run([this] { showCurrentRow(); });
}

void TDBGrid::followCurrentCell()
{
    moveSelectionToCurrentCell();
    paintSelection();
}

// The selection after the current cell moved: from the anchor to it when
// extending, otherwise only it (or its row).
void TDBGrid::moveSelectionToCurrentCell()
{
    TQuery *query = dataSet();
    if (!query || !query->Active() || query->RecNo() < 0) {
        m_selection.clear();
    } else {
        const GridSelection::Cell current{query->RecNo(), m_view->horizontalHeader()->visualIndex(m_currentColumn)};
        switch (m_selectionMove) {
        case SelectionMove::Collapse: m_selection.collapseTo(current); break;
        case SelectionMove::Extend: m_selection.extendTo(current); break;
        case SelectionMove::SelectRows: m_selection.selectRows(current); break;
        case SelectionMove::ExtendRows: m_selection.extendRowsTo(current); break;
        }
    }
}

// The part of the selection among the rows on show, as the view's selection.
void TDBGrid::paintSelection()
{
    QItemSelection shown;
    const qint64 top = m_model->top();
    const int columns = m_model->columnCount();
    const qint64 first = qMax(m_selection.firstRow(), top);
    const qint64 last = qMin(m_selection.lastRow(), top + m_model->rowCount() - 1);
    if (!m_selection.isEmpty() && first <= last) {
        const QHeaderView *titles = m_view->horizontalHeader();
        for (int visual = m_selection.firstColumn(columns); visual <= m_selection.lastColumn(columns); ++visual) {
            const int column = titles->logicalIndex(visual);
            shown.select(m_model->index(int(first - top), column), m_model->index(int(last - top), column));
        }
    }
    m_view->selectionModel()->select(shown, QItemSelectionModel::ClearAndSelect);
}

void TDBGrid::selectAll()
{
    EventGuard::Run([this] {
        if (TQuery *query = dataSet(); query && query->Active()) {
            m_selection.selectAll(query->RecordCount());
            paintSelection();
        }
    });
}

// The selected cells, in the columns' shown order, onto the clipboard. A
// failed read means the result is gone, as when a cell cannot be shown.
void TDBGrid::copySelection(bool withTitles)
{
    TQuery *query = dataSet();
    const int columnCount = m_model->columnCount();
    if (!query || !query->Active() || m_selection.isEmpty() || columnCount == 0)
        return;
    QList<int> columns;
    QStringList titles;
    for (int visual = m_selection.firstColumn(columnCount); visual <= m_selection.lastColumn(columnCount); ++visual) {
        const int column = m_view->horizontalHeader()->logicalIndex(visual);
        columns << column;
        if (withTitles)
            titles << m_model->headerData(column, Qt::Horizontal).toString();
    }
    try {
        GridCopy(*query, this).copy(m_selection.firstRow(), m_selection.lastRow(), columns, titles);
    } catch (const std::exception &error) {
        readFailed(ErrorText::MessageOf(error));
    }
}

// Only a result with rows has anything to select or copy.
void TDBGrid::updateActions()
{
    const TQuery *query = dataSet();
    const bool hasRows = query && query->Active() && query->KnownRowCount() > 0;
    for (QAction *action : {m_copy, m_copyWithTitles, m_selectAll})
        action->setEnabled(hasRows);
}
