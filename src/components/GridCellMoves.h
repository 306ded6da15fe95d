#pragma once

#include "GridSelection.h"

#include <functional>

class TQuery;

// The moves of a grid's current cell that its keys and clicks make, and the
// little they need to know to choose one. The current cell is the dataset's
// current row in one of the grid's columns; a move goes through the dataset,
// and the grid follows it. Each move changes the selection as its
// `selecting` says (see GridSelection::Move).
//
// Example: Shift+Down is moveRow(Next, Extend) and then
// followCurrentCell(Extend); a click on a cell is goToCell(cell, Collapse).
class GridCellMoves
{
public:
    virtual ~GridCellMoves() = default;

    // Whether the grid shows an open result.
    virtual bool hasOpenResult() const = 0;
    // The dataset's current row; -1 without an open result.
    virtual qint64 currentRow() const = 0;
    // The current cell's column, counted as the titles show them.
    virtual int currentColumn() const = 0;

    // Moves the dataset's current row with `move` (one of Next(), MoveBy() ...).
    virtual void moveRow(const std::function<void(TQuery &)> &move, GridSelection::Move selecting) = 0;
    // Makes the current row's cell in a shown column current, bringing the
    // current row back into view.
    virtual void moveToColumn(int visualColumn, GridSelection::Move selecting) = 0;
    // Makes `cell` current (its column counted as shown), moving the dataset
    // to its row; a cell past the known rows or columns gives the last one.
    virtual void goToCell(GridSelection::Cell cell, GridSelection::Move selecting) = 0;
    // The selection after a move, painted: also when the dataset did not move.
    virtual void followCurrentCell(GridSelection::Move selecting) = 0;
};
