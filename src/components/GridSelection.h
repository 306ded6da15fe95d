#pragma once

#include <QtGlobal>

// The cells a grid has selected: a rectangle from an anchor cell to an end
// cell, or whole rows from the anchor's row to the end's. Rows are result
// rows and columns are places in the grid's shown order (visual indexes), so
// a selection reaches far beyond the few rows a grid lays out and keeps its
// shape when the columns are reordered.
//
// Example: collapseTo({5, 1}) selects cell (5, 1); extendTo({2, 0}) then
// selects rows 2 to 5 of columns 0 and 1; selectRows({7, 1}) selects row 7
// whole, and extendTo({9, 0}) rows 7 to 9 whole.
class GridSelection
{
public:
    struct Cell
    {
        qint64 row = -1;
        int column = 0;
    };

    // How a move of the current cell changes the selection.
    enum class Move { Collapse, Extend, SelectRows, ExtendRows };

    bool isEmpty() const { return m_anchor.row < 0; }
    void clear();

    // Only `cell`, which becomes the anchor.
    void collapseTo(Cell cell);
    // From the anchor to `cell`; whole rows stay whole rows.
    void extendTo(Cell cell);
    // The whole row of `cell`, which becomes the anchor.
    void selectRows(Cell cell);
    // Whole rows, from the anchor's row to that of `cell`.
    void extendRowsTo(Cell cell);
    // The selection after the current cell moved to `cell`, as `move` says:
    // one of the four changes above.
    void moveTo(Cell cell, Move move);
    // Every row of a result of `rows` rows (none when it has none).
    void selectAll(qint64 rows);

    qint64 firstRow() const { return qMin(m_anchor.row, m_end.row); }
    qint64 lastRow() const { return qMax(m_anchor.row, m_end.row); }
    // The shown columns selected, of a grid showing `columns` columns.
    int firstColumn(int columns) const;
    int lastColumn(int columns) const;
    bool contains(Cell cell, int columns) const;

private:
    Cell m_anchor;
    Cell m_end;
    bool m_wholeRows = false;
};
