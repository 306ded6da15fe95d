#pragma once

#include "GridSelection.h"

#include <QFrame>

#include <functional>

class QAction;
class QMenu;
class QKeyEvent;
class QMouseEvent;
class QScrollBar;
class QTableView;
class TDataSource;
class TDBGridModel;

// A read-only grid over the dataset of a data source: one column per field,
// titled with the field's name, an indicator column marking the current row,
// lines between cells; columns are resized and reordered by dragging their
// titles. Tab and Shift+Tab move between cells, row after row, and leave the
// grid at the ends of the result; Ctrl+Tab and Ctrl+Shift+Tab leave it at once.
//
// The grid lays out only the rows it shows. Its vertical scroll bar spans the
// rows known so far and grows as more are read, so opening a result never
// waits for the result's size. The grid's current row and the dataset's
// follow each other: keys and clicks move the dataset, and the grid scrolls
// to keep the dataset's current row in view.
//
// Cells are selected from an anchor to the current cell: Shift with the keys
// that move it, Shift+click and a drag extend the selection; a click on the
// indicator column selects the whole row (Shift+click: whole rows up to it);
// Ctrl+A selects every row, asking the engine how many there are when that is
// not known yet. Any other move starts again at the current cell. The
// selection is kept in result rows (see GridSelection), so it reaches past
// the rows on show. Ctrl+C and the context menu (복사, 머리글 포함 복사,
// 모두 선택) copy the selection as the cells show it (see GridCopy); nothing
// is ever pasted into the grid.
class TDBGrid : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString ImeName READ ImeName WRITE setImeName)
    Q_PROPERTY(QFont TitleFont READ TitleFont WRITE setTitleFont)

public:
    explicit TDBGrid(QWidget *parent = nullptr);

    TDataSource *DataSource() const { return m_dataSource; }
    void setDataSource(TDataSource *dataSource);

    QString ImeName() const { return m_imeName; }
    void setImeName(const QString &name) { m_imeName = name; }
    QFont TitleFont() const;
    void setTitleFont(const QFont &font);

    QTableView *view() const { return m_view; }
    QScrollBar *verticalScrollBar() const { return m_scrollBar; }
    TDBGridModel *model() const { return m_model; }

    // Result rows that fit on screen whole.
    int fullyVisibleRows() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // How a move of the current cell changes the selection.
    enum class SelectionMove { Collapse, Extend, SelectRows, ExtendRows };
    enum class Drag { None, Cells, Rows };

    void resultChanged();
    void currentRowChanged();
    void showCurrentRow();
    void knownRowsChanged();
    void rowsReplaced(bool fieldsChanged);
    void scrolledTo(int top);
    void viewCurrentChanged();
    void readFailed(const QString &message);
    bool handleKey(const QKeyEvent &event);
    bool moveKey(int key, bool control);
    void tabKey(bool forward, bool control);
    bool moveToNeighbourCell(bool forward);
    void moveToColumn(int visualColumn);
    void showWindow(qint64 top);
    void updateScrollRange();
    int rowHeight() const;
    void moveDataSet(const std::function<void(class TQuery &)> &move);
    class TQuery *dataSet() const;

    bool mouseEvent(QEvent *event, bool onIndicator);
    bool mousePressed(const QMouseEvent &event, bool onIndicator);
    GridSelection::Cell cellAt(QPoint position, bool onIndicator) const;
    void goToCell(GridSelection::Cell cell, SelectionMove move);
    void followCurrentCell();
    void moveSelectionToCurrentCell();
    void paintSelection();
    void selectAll();
    void copySelection(bool withTitles);
    void createActions();
    void updateActions();

    TDataSource *m_dataSource = nullptr;
    QTableView *m_view = nullptr;
    QScrollBar *m_scrollBar = nullptr;
    TDBGridModel *m_model = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_copyWithTitles = nullptr;
    QAction *m_selectAll = nullptr;
    QString m_imeName;
    bool m_syncing = false; // set while the grid itself moves the view: those moves do not go back to the dataset
    bool m_readFailed = false;
    int m_currentColumn = 0; // the model's column, kept while the current row is off screen
    GridSelection m_selection;
    SelectionMove m_selectionMove = SelectionMove::Collapse;
    Drag m_drag = Drag::None;
};
