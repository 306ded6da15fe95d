/*
 * Holds the selection in result rows and shown column places, and translates it into model indexes
 * for the view. Changes made through clear() and moveTo() stay invisible until paint() runs;
 * selectAll() paints by itself.
 */
#include "GridSelectionController.h"

#include "TDBGridModel.h"

#include <QHeaderView>
#include <QTableView>

GridSelectionController::GridSelectionController(QTableView *view, const TDBGridModel *model)
    : m_view(view)
    , m_model(model)
{
}

QList<int> GridSelectionController::selectedColumns() const
{
    const int columns = m_model->columnCount();
    const QHeaderView *titles = m_view->horizontalHeader();
    QList<int> selected;
    // The selection counts columns as shown, the model in its own order, so each place is mapped
    // through the header.
    for (int visual = m_selection.firstColumn(columns); visual <= m_selection.lastColumn(columns); ++visual)
        selected << titles->logicalIndex(visual);
    return selected;
}

void GridSelectionController::clear()
{
    m_selection.clear();
}

void GridSelectionController::moveTo(GridSelection::Cell cell, GridSelection::Move move)
{
    m_selection.moveTo(cell, move);
}

void GridSelectionController::selectAll(qint64 rows)
{
    m_selection.selectAll(rows);
    paint();
}

void GridSelectionController::paint()
{
    QItemSelection shown;
    const qint64 top = m_model->top();
    const qint64 first = qMax(m_selection.firstRow(), top);
    // With top 100 and 20 rows on show, a selection of rows 90 to 105 is cut to 100 to 105 and
    // painted on view rows 0 to 5.
    const qint64 last = qMin(m_selection.lastRow(), top + m_model->rowCount() - 1);
    if (!m_selection.isEmpty() && first <= last) {
        for (const int column : selectedColumns())
            shown.select(m_model->index(int(first - top), column), m_model->index(int(last - top), column));
    }
    // An empty `shown` still has to be applied, as it removes the previous picture.
    m_view->selectionModel()->select(shown, QItemSelectionModel::ClearAndSelect);
}
