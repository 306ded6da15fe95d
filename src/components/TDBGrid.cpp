#include "TDBGrid.h"

#include "EventGuard.h"
#include "TDBGridModel.h"
#include "TDataSource.h"
#include "TQuery.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QWheelEvent>

namespace {
const int wheelRows = 3;
const int maximumInitialColumnWidth = 200;

// Keeps a flag set while the grid itself moves the view, so that the moves do
// not come back to the dataset.
class SyncGuard
{
public:
    explicit SyncGuard(bool &flag)
        : m_flag(flag)
        , m_previous(flag)
    {
        m_flag = true;
    }
    ~SyncGuard() { m_flag = m_previous; }

private:
    bool &m_flag;
    bool m_previous;
};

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
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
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
    m_scrollBar->setRange(0, 0);
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &TDBGrid::scrolledTo);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, &TDBGrid::viewCurrentChanged);
    connect(m_model, &TDBGridModel::readFailed, this, &TDBGrid::readFailed, Qt::QueuedConnection);
    connect(m_model, &TDBGridModel::indicatorMoved, indicator->viewport(), qOverload<>(&QWidget::update));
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
    SyncGuard sync(m_syncing);
    m_model->setDataSet(dataSet());
    m_scrollBar->setRange(0, 0);
    TQuery *query = dataSet();
    if (!query || !query->Active())
        return;
    showWindow(0);
    // Sized from the rows on screen only, with room for longer values further down.
    m_view->resizeColumnsToContents();
    const int spare = m_view->fontMetrics().horizontalAdvance(QStringLiteral("한글"));
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_view->setColumnWidth(column, qMin(m_view->columnWidth(column) + spare, maximumInitialColumnWidth));
    updateScrollRange();
}

void TDBGrid::currentRowChanged()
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
    SyncGuard sync(m_syncing);
    m_scrollBar->setRange(0, int(qMin<qint64>(last, std::numeric_limits<int>::max())));
    m_scrollBar->setPageStep(fullyVisibleRows());
    m_scrollBar->setValue(int(qMin<qint64>(m_model->top(), m_scrollBar->maximum())));
}

// Shows the rows from `top` on, reading them first, so that painting never
// has to go to the engine.
void TDBGrid::showWindow(qint64 top)
{
    SyncGuard sync(m_syncing);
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
    const int column = qMax(0, m_view->currentIndex().column());
    if (current >= top && current < top + rows && m_model->columnCount() > 0)
        m_view->setCurrentIndex(m_model->index(int(current - top), qMin(column, m_model->columnCount() - 1)));
    else // the highlight too: it would stay on the window's row, now another result row
        m_view->selectionModel()->clear();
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
    const qint64 target = m_model->top() + current.row();
    moveDataSet([target](TQuery &query) { query.MoveBy(target - query.RecNo()); });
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
        showColumn(titles->logicalIndex(next));
        return true;
    }
    const qint64 row = query->RecNo();
    moveDataSet([forward](TQuery &q) { forward ? q.Next() : q.Prior(); });
    if (query->RecNo() == row)
        return false;
    showColumn(titles->logicalIndex(forward ? 0 : columns - 1));
    return true;
}

void TDBGrid::showColumn(int column)
{
    SyncGuard sync(m_syncing);
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid())
        m_view->setCurrentIndex(m_model->index(current.row(), column));
}

bool TDBGrid::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool control = modifiers & Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Tab:
        tabKey(!(modifiers & Qt::ShiftModifier), control);
        return true;
    case Qt::Key_Backtab:
        tabKey(false, control);
        return true;
    case Qt::Key_Up: moveDataSet([](TQuery &q) { q.Prior(); }); return true;
    case Qt::Key_Down: moveDataSet([](TQuery &q) { q.Next(); }); return true;
    case Qt::Key_PageUp: moveDataSet([this](TQuery &q) { q.MoveBy(-fullyVisibleRows()); }); return true;
    case Qt::Key_PageDown: moveDataSet([this](TQuery &q) { q.MoveBy(fullyVisibleRows()); }); return true;
    case Qt::Key_Home:
        if (!control)
            return false;
        moveDataSet([](TQuery &q) { q.First(); });
        return true;
    case Qt::Key_End:
        if (!control)
            return false;
        moveDataSet([](TQuery &q) { q.Last(); });
        return true;
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        return true; // the result is read-only: no row is inserted or deleted
    default:
        return false;
    }
}

bool TDBGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (handleKey(key->key(), key->modifiers()))
            return true;
    }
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
