#pragma once

#include <QFrame>

#include <memory>

class GridCopyActions;
class GridDataSetFollower;
class GridExportActions;
class GridKeyboard;
class GridMouse;
class GridSelectionController;
class GridView;
class QScrollBar;
class QTableView;
class TDataSource;
class TDBGridModel;
class TQuery;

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
// is ever pasted into the grid. Ctrl+S and Ctrl+P, and the menu's 파일로
// 저장… and 인쇄…, save the selection or the whole result to a file and
// print it (see GridExportActions).
//
// The grid holds its parts, one job each. GridView is the view inside it.
// GridDataSetFollower keeps the view in step with the dataset and makes the
// moves of the current cell (GridCellMoves). GridKeyboard and GridMouse
// choose those moves from keys and clicks. GridSelectionController keeps the
// selection and paints it. GridCopyActions holds the copy actions and the
// context menu, GridExportActions the save and print actions in that menu.
class TDBGrid : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString ImeName READ ImeName WRITE setImeName)
    Q_PROPERTY(QFont TitleFont READ TitleFont WRITE setTitleFont)

public:
    explicit TDBGrid(QWidget *parent = nullptr);
    ~TDBGrid() override;

    TDataSource *DataSource() const { return m_dataSource; }
    void setDataSource(TDataSource *dataSource);

    QString ImeName() const { return m_imeName; }
    void setImeName(const QString &name) { m_imeName = name; }
    QFont TitleFont() const;
    void setTitleFont(const QFont &font);

    QTableView *view() const;
    QScrollBar *verticalScrollBar() const { return m_scrollBar; }
    TDBGridModel *model() const { return m_model; }

    // Result rows that fit on screen whole.
    int fullyVisibleRows() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void createParts();
    TQuery *dataSet() const;
    void resultChanged();
    void knownRowsChanged();
    void rowsReplaced(bool fieldsChanged);

    TDataSource *m_dataSource = nullptr;
    TDBGridModel *m_model;
    GridView *m_view;
    QScrollBar *m_scrollBar;
    QString m_imeName;
    // Owned here, not as Qt children, so that they go before the widgets
    // they act on: no signal of a dying widget reaches a part already gone.
    std::unique_ptr<GridSelectionController> m_selection;
    std::unique_ptr<GridDataSetFollower> m_follower;
    std::unique_ptr<GridKeyboard> m_keyboard;
    std::unique_ptr<GridMouse> m_mouse;
    std::unique_ptr<GridCopyActions> m_copyActions;
    std::unique_ptr<GridExportActions> m_exportActions;
};
