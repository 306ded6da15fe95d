/*
 * Turns mouse events on the cells and on the row indicator into cell moves, so that the view's own
 * selection handling does not see the presses. A press picks the cell, moves to it and records in
 * m_drag what kind of drag it began; moves with the left button held extend the selection until a
 * release clears m_drag. Positions go through cellAt, which may name a row just outside the window
 * and relies on goToCell to clamp and scroll.
 */
#include "GridMouse.h"

#include "GridCellMoves.h"
#include "GridView.h"
#include "TDBGridModel.h"

#include <QHeaderView>
#include <QMouseEvent>

GridMouse::GridMouse(GridView *view, const TDBGridModel *model, GridCellMoves &cells,
                     const GridSelection &selection)
    : m_view(view)
    , m_model(model)
    , m_cells(cells)
    , m_selection(selection)
{
    // Scroll areas get their mouse events on the viewport, so the filters go there and not on the
    // view or the header.
    m_view->viewport()->installEventFilter(this);
    m_view->verticalHeader()->viewport()->installEventFilter(this);
}

bool GridMouse::eventFilter(QObject *watched, QEvent *event)
{
    const bool onCells = watched == m_view->viewport();
    if (onCells || watched == m_view->verticalHeader()->viewport())
        return mouseEvent(event, !onCells);
    return QObject::eventFilter(watched, event);
}

bool GridMouse::mouseEvent(QEvent *event, bool onIndicator)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The second press of a double click arrives as this type, and is treated like any other
    // press.
    case QEvent::MouseButtonDblClick:
        return mousePressed(*static_cast<QMouseEvent *>(event), onIndicator);
    case QEvent::MouseMove: {
        const auto *move = static_cast<QMouseEvent *>(event);
        // Without a drag begun here the move is left to the view or the header.
        if (m_drag == Drag::None || !(move->buttons() & Qt::LeftButton))
            return false;
        m_cells.goToCell(cellAt(move->position().toPoint(), onIndicator),
                         m_drag == Drag::Rows ? GridSelection::Move::ExtendRows : GridSelection::Move::Extend);
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_drag = Drag::None;
        return true;
    default:
        return false;
    }
}

bool GridMouse::mousePressed(const QMouseEvent &event, bool onIndicator)
{
    // Keys and the copy shortcuts work while the view has the focus, so a press on the indicator
    // gives it the focus too.
    m_view->setFocus(Qt::MouseFocusReason);
    const QPoint position = event.position().toPoint();
    const int shownRow = m_view->rowAt(position.y());
    // On the indicator the x position belongs to the header, so only the row is tested.
    if (shownRow < 0 || (!onIndicator && m_view->columnAt(position.x()) < 0))
        return true; // past the last row or column: no cell there
    const GridSelection::Cell cell = cellAt(position, onIndicator);
    const bool extend = event.modifiers() & Qt::ShiftModifier;
    if (event.button() == Qt::LeftButton) {
        // Set before the move, and also with Shift held, so that dragging on extends the selection
        // by cells or by whole rows.
        m_drag = onIndicator ? Drag::Rows : Drag::Cells;
        if (onIndicator)
            m_cells.goToCell(cell, extend ? GridSelection::Move::ExtendRows : GridSelection::Move::SelectRows);
        else
            m_cells.goToCell(cell, extend ? GridSelection::Move::Extend : GridSelection::Move::Collapse);
    } else if (event.button() == Qt::RightButton && !m_selection.contains(cell, m_model->columnCount())) {
        // The context menu then acts on the cell (or row) clicked.
        m_cells.goToCell(cell, onIndicator ? GridSelection::Move::SelectRows : GridSelection::Move::Collapse);
    }
    return true;
}

// The cell under a point of the view (or of the indicator column: the
// current row's column there). A point past an edge gives the cell just
// beyond it, so that a drag over the edge scrolls on.
GridSelection::Cell GridMouse::cellAt(QPoint position, bool onIndicator) const
{
    const int full = m_view->fullyVisibleRows();
    const int shownRow = m_view->rowAt(position.y());
    // With top 100 and 20 full rows, a point above gives row 99 and a point below gives row 120,
    // as does the partly visible row. Going there scrolls by one row, and each further mouse move
    // by another.
    const int rowOffset = position.y() < 0 ? -1 : shownRow < 0 ? full : qMin(shownRow, full);

    const QHeaderView *titles = m_view->horizontalHeader();
    const int width = m_view->viewport()->width();
    int column = m_cells.currentColumn();
    if (!onIndicator && position.x() < 0)
        column = titles->visualIndexAt(0) - 1;
    else if (!onIndicator && position.x() >= width)
        column = titles->visualIndexAt(width - 1) + 1;
    else if (!onIndicator)
        column = titles->visualIndexAt(position.x());
    // A point left of the view can also give -1, but that must end at column 0; testing x keeps
    // the two cases apart.
    if (column < 0 && !onIndicator && position.x() >= 0) // right of the last column
        column = m_model->columnCount() - 1;
    // The column is clamped here, the row is not: above the first row it is -1, which goToCell
    // turns into 0.
    return {m_model->top() + rowOffset, qBound(0, column, qMax(0, m_model->columnCount() - 1))};
}
