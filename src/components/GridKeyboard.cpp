#include "GridKeyboard.h"

#include "GridCellMoves.h"
#include "GridView.h"
#include "TDBGridModel.h"
#include "TQuery.h"

#include <QHeaderView>
#include <QKeyEvent>

GridKeyboard::GridKeyboard(GridView *view, const TDBGridModel *model, GridCellMoves &cells,
                           std::function<void(bool forward)> leaveGrid)
    : m_view(view)
    , m_model(model)
    , m_cells(cells)
    , m_leaveGrid(std::move(leaveGrid))
{
    m_view->installEventFilter(this);
}

bool GridKeyboard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress)
        return handleKey(*static_cast<QKeyEvent *>(event));
    return QObject::eventFilter(watched, event);
}

bool GridKeyboard::handleKey(const QKeyEvent &event)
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
    return moveKey(event.key(), control, shift ? GridSelection::Move::Extend : GridSelection::Move::Collapse);
}

void GridKeyboard::tabKey(bool forward, bool control)
{
    if (control || !moveToNeighbourCell(forward))
        m_leaveGrid(forward);
}

// The next cell in the shown order, on the neighbouring row past the last
// column; false at either end of the result.
bool GridKeyboard::moveToNeighbourCell(bool forward)
{
    const QModelIndex current = m_view->currentIndex();
    const int columns = m_model->columnCount();
    if (!m_cells.hasOpenResult() || !current.isValid() || columns == 0)
        return false;
    const int next = m_view->horizontalHeader()->visualIndex(current.column()) + (forward ? 1 : -1);
    if (next >= 0 && next < columns) {
        m_cells.moveToColumn(next, GridSelection::Move::Collapse);
        return true;
    }
    const qint64 row = m_cells.currentRow();
    m_cells.moveRow([forward](TQuery &q) { forward ? q.Next() : q.Prior(); }, GridSelection::Move::Collapse);
    if (m_cells.currentRow() == row)
        return false;
    m_cells.moveToColumn(forward ? 0 : columns - 1, GridSelection::Move::Collapse);
    return true;
}

// A page is the rows that fit on screen whole.
int GridKeyboard::pageRows() const
{
    return m_view->fullyVisibleRows();
}

// The keys that move the current cell; false for any other key.
bool GridKeyboard::moveKey(int key, bool control, GridSelection::Move selecting)
{
    const int column = m_cells.currentColumn();
    switch (key) {
    case Qt::Key_Up: m_cells.moveRow([](TQuery &q) { q.Prior(); }, selecting); break;
    case Qt::Key_Down: m_cells.moveRow([](TQuery &q) { q.Next(); }, selecting); break;
    case Qt::Key_PageUp: m_cells.moveRow([this](TQuery &q) { q.MoveBy(-pageRows()); }, selecting); break;
    case Qt::Key_PageDown: m_cells.moveRow([this](TQuery &q) { q.MoveBy(pageRows()); }, selecting); break;
    case Qt::Key_Home:
        if (control)
            m_cells.moveRow([](TQuery &q) { q.First(); }, selecting);
        else
            m_cells.moveToColumn(0, selecting);
        break;
    case Qt::Key_End:
        if (control)
            m_cells.moveRow([](TQuery &q) { q.Last(); }, selecting);
        else
            m_cells.moveToColumn(m_model->columnCount() - 1, selecting);
        break;
    case Qt::Key_Left: m_cells.moveToColumn(column - 1, selecting); break;
    case Qt::Key_Right: m_cells.moveToColumn(column + 1, selecting); break;
    default: return false;
    }
    m_cells.followCurrentCell(selecting); // also when the dataset did not move
    return true;
}
