#pragma once

#include <QTableView>

class TDBGridModel;

// The table view inside a grid (see TDBGrid), set up for a read-only result:
// cells are never edited, titles are moved and resized by dragging, every
// row has the same height, and a narrow indicator column marks the current
// row. The view selects and drags nothing on its own: the grid keeps its
// selection itself and only shows it here.
//
// QAbstractItemView jumps to the next row whose text starts with a typed (or
// composed) letter and turns input methods off on cells that cannot be
// edited; the grid's rows move only with the dataset, and the grid accepts
// composed input like the edits do.
class GridView : public QTableView
{
public:
    explicit GridView(TDBGridModel *model, QWidget *parent = nullptr);

    void keyboardSearch(const QString &) override {}

    // The height of every row, from the view's font.
    int fixedRowHeight() const;
    // Rows that fit in the viewport whole, at least one.
    int fullyVisibleRows() const;
    // Rows that show in the viewport, the last one perhaps only in part.
    int rowsOnScreen() const;
    // Each column as wide as the rows on show need, with room for longer
    // values further down, up to a limit.
    void fitColumnsToShownRows();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void setUpIndicatorColumn(TDBGridModel *model);
};
