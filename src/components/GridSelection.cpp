/*
 * Keeps a selection as two corners, an anchor and an end, plus a flag for whole rows. The corners
 * are stored as given, so the end may lie above or left of the anchor; the queries put them in
 * order. A negative anchor row means nothing is selected.
 */
#include "GridSelection.h"

void GridSelection::clear()
{
    *this = GridSelection();
}

void GridSelection::collapseTo(Cell cell)
{
    m_anchor = m_end = cell;
    m_wholeRows = false;
}

void GridSelection::extendTo(Cell cell)
{
    // Without an anchor to extend from, the cell becomes both corners.
    if (isEmpty())
        m_anchor = cell;
    m_end = cell;
}

void GridSelection::selectRows(Cell cell)
{
    collapseTo(cell);
    m_wholeRows = true;
}

void GridSelection::extendRowsTo(Cell cell)
{
    extendTo(cell);
    m_wholeRows = true;
}

void GridSelection::moveTo(Cell cell, Move move)
{
    switch (move) {
    case Move::Collapse: collapseTo(cell); break;
    case Move::Extend: extendTo(cell); break;
    case Move::SelectRows: selectRows(cell); break;
    case Move::ExtendRows: extendRowsTo(cell); break;
    }
}

void GridSelection::selectAll(qint64 rows)
{
    clear();
    if (rows <= 0)
        return;
    m_anchor = {0, 0};
    m_end = {rows - 1, 0};
    m_wholeRows = true;
}

int GridSelection::firstColumn(int columns) const
{
    // Corners at columns 4 and 6 in a grid of 3 columns give 2 here and in lastColumn().
    return m_wholeRows ? 0 : qBound(0, qMin(m_anchor.column, m_end.column), qMax(0, columns - 1));
}

int GridSelection::lastColumn(int columns) const
{
    return m_wholeRows ? columns - 1 : qMin(qMax(m_anchor.column, m_end.column), columns - 1);
}

bool GridSelection::contains(Cell cell, int columns) const
{
    return !isEmpty() && cell.row >= firstRow() && cell.row <= lastRow() && cell.column >= firstColumn(columns)
           && cell.column <= lastColumn(columns);
}
