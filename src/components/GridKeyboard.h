#pragma once

#include "GridSelection.h"

#include <QObject>

#include <functional>

class GridCellMoves;
class GridView;
class QKeyEvent;
class TDBGridModel;

// The keys of a grid, taken from its view before the view sees them. Tab and
// Shift+Tab walk the cells in the order the titles show them, row after row,
// and leave the grid at either end of the result, as Ctrl+Tab and
// Ctrl+Shift+Tab always do, so the keyboard is never caught in the grid. The
// arrows, Home, End, PageUp and PageDown move the current cell (Ctrl+Home and
// Ctrl+End to the first and last row); with Shift they extend the selection.
//
// The keys act on the grid only through its cell moves (GridCellMoves), and
// leave it through `leaveGrid`, which only the grid can do.
class GridKeyboard : public QObject
{
    Q_OBJECT

public:
    GridKeyboard(GridView *view, const TDBGridModel *model, GridCellMoves &cells,
                 std::function<void(bool forward)> leaveGrid);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleKey(const QKeyEvent &event);
    void tabKey(bool forward, bool control);
    bool moveToNeighbourCell(bool forward);
    bool moveKey(int key, bool control, GridSelection::Move selecting);
    int pageRows() const;

    GridView *m_view;
    const TDBGridModel *m_model;
    GridCellMoves &m_cells;
    std::function<void(bool forward)> m_leaveGrid;
};
