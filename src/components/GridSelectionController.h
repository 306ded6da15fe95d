#pragma once

#include "GridSelection.h"

#include <QList>

class QTableView;
class TDBGridModel;

// The cells a grid has selected, and their picture in its view. The
// selection is kept in result rows (see GridSelection), so it reaches past
// the rows on show; the part among the rows on show is painted as the view's
// own selection, since the view selects nothing itself.
class GridSelectionController
{
public:
    GridSelectionController(QTableView *view, const TDBGridModel *model);

    const GridSelection &selection() const { return m_selection; }

    // The model's columns that are selected, in the order the titles show them.
    QList<int> selectedColumns() const;

    void clear();
    // The selection after the current cell moved to `cell` (see GridSelection::moveTo).
    void moveTo(GridSelection::Cell cell, GridSelection::Move move);
    // Every row of a result of `rows` rows, painted at once.
    void selectAll(qint64 rows);
    // The part of the selection among the rows on show, as the view's selection.
    void paint();

private:
    QTableView *m_view;
    const TDBGridModel *m_model;
    GridSelection m_selection;
};
