#pragma once

#include "GridSelection.h"

#include <QObject>
#include <QPoint>

class GridCellMoves;
class GridView;
class QMouseEvent;
class TDBGridModel;

// The mouse on a grid's cells and on its row indicator, taken from the view
// before the view sees it, so that the view selects nothing and starts no
// drag. A press on a cell makes it current and starts a selection there
// (with Shift, extends the selection to it); a press on the indicator column
// does the same with whole rows; moving with the button held extends the
// selection, and past an edge of the view it scrolls on. A right press
// outside the selection moves it to the cell (or row) pressed, so that the
// context menu acts on what was clicked.
//
// The mouse acts on the grid only through its cell moves (GridCellMoves).
class GridMouse : public QObject
{
    Q_OBJECT

public:
    GridMouse(GridView *view, const TDBGridModel *model, GridCellMoves &cells, const GridSelection &selection);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Drag { None, Cells, Rows };

    bool mouseEvent(QEvent *event, bool onIndicator);
    bool mousePressed(const QMouseEvent &event, bool onIndicator);
    GridSelection::Cell cellAt(QPoint position, bool onIndicator) const;

    GridView *m_view;
    const TDBGridModel *m_model;
    GridCellMoves &m_cells;
    const GridSelection &m_selection;
    Drag m_drag = Drag::None;
};
