#pragma once

#include "GridCellMoves.h"

#include <QObject>

#include <functional>

class GridSelectionController;
class GridView;
class QScrollBar;
class TDBGridModel;

// Keeps a grid's view in step with its dataset. The view lays out only the
// rows it shows; the scroll bar spans the rows known so far and grows as more
// are read, so a new result never waits for the result's size. Every window
// of rows is read before it is shown, so that painting never has to go to
// the engine. The view's current row and the dataset's follow each other:
// the view scrolls to keep the dataset's current row in view, and the moves
// of the current cell (GridCellMoves) go through the dataset, the selection
// following each as it says.
//
// A cell that cannot be read means the result is gone (a lost connection, a
// dropped table): that is reported once and the dataset is closed, instead
// of failing again at every repaint.
class GridDataSetFollower : public QObject, public GridCellMoves
{
    Q_OBJECT

public:
    // `dataSet` gives the grid's dataset, if it has one.
    GridDataSetFollower(GridView *view, QScrollBar *scrollBar, TDBGridModel *model,
                        GridSelectionController &selection, std::function<TQuery *()> dataSet);

    // The dataset's changes.
    void resultChanged();
    void currentRowChanged();
    void knownRowsChanged();
    void rowsReplaced();
    void readFailed(const QString &message);

    bool hasOpenResult() const override;
    qint64 currentRow() const override;
    int currentColumn() const override;
    void moveRow(const std::function<void(TQuery &)> &move, GridSelection::Move selecting) override;
    void moveToColumn(int visualColumn, GridSelection::Move selecting) override;
    void goToCell(GridSelection::Cell cell, GridSelection::Move selecting) override;
    void followCurrentCell(GridSelection::Move selecting) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TQuery *openDataSet() const;
    void showCurrentRow();
    void showWindow(qint64 top);
    void showCurrentCell(qint64 current, qint64 top, int rows);
    void updateScrollRange();
    void scrolledTo(int top);
    void scrollByWheel(int steps);
    void viewCurrentChanged();
    void moveDataSet(const std::function<void(TQuery &)> &move);
    void moveSelectionToCurrentCell();

    GridView *m_view;
    QScrollBar *m_scrollBar;
    TDBGridModel *m_model;
    GridSelectionController &m_selection;
    std::function<TQuery *()> m_dataSet;
    bool m_syncing = false; // set while the grid itself moves the view: those moves do not go back to the dataset
    bool m_readFailed = false;
    int m_currentColumn = 0; // the model's column, kept while the current row is off screen
    GridSelection::Move m_selecting = GridSelection::Move::Collapse; // how the move under way changes the selection
};
