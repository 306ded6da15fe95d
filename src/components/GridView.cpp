#include "GridView.h"

#include "TDBGridModel.h"

#include <QHeaderView>

namespace {
const int maximumInitialColumnWidth = 200;
const int indicatorWidth = 12;
} // namespace

GridView::GridView(TDBGridModel *model, QWidget *parent)
    : QTableView(parent)
{
    setModel(model);
    setFrameStyle(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setTabKeyNavigation(true);
    setShowGrid(true);
    setWordWrap(false);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    setUpIndicatorColumn(model);
}

// The row headers are the indicator column: rows of one height, never
// resized or clicked as headers (the grid takes the clicks there), painted
// again whenever the model moves the indicator.
void GridView::setUpIndicatorColumn(TDBGridModel *model)
{
    QHeaderView *indicator = verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setMinimumSectionSize(1);
    indicator->setDefaultSectionSize(fixedRowHeight());
    indicator->setFixedWidth(indicatorWidth);
    indicator->setSectionsClickable(false);
    connect(model, &TDBGridModel::indicatorMoved, indicator->viewport(), qOverload<>(&QWidget::update));
}

void GridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    setAttribute(Qt::WA_InputMethodEnabled, true);
}

int GridView::fixedRowHeight() const
{
    return fontMetrics().height() + 4;
}

int GridView::fullyVisibleRows() const
{
    return qMax(1, viewport()->height() / fixedRowHeight());
}

int GridView::rowsOnScreen() const
{
    return (viewport()->height() + fixedRowHeight() - 1) / fixedRowHeight();
}

// Sized from the rows on screen only, so that a new result never waits for
// the rest of its rows.
void GridView::fitColumnsToShownRows()
{
    resizeColumnsToContents();
    const int spare = fontMetrics().horizontalAdvance(QStringLiteral("한글"));
    for (int column = 0; column < model()->columnCount(); ++column)
        setColumnWidth(column, qMin(columnWidth(column) + spare, maximumInitialColumnWidth));
}
