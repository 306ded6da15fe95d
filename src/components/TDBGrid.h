#pragma once

#include <QFrame>

#include <functional>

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
    void resultChanged();
    void currentRowChanged();
    void knownRowsChanged();
    void rowsReplaced(bool fieldsChanged);
    void scrolledTo(int top);
    void viewCurrentChanged();
    void readFailed(const QString &message);
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);
    void tabKey(bool forward, bool control);
    bool moveToNeighbourCell(bool forward);
    void showColumn(int column);
    void showWindow(qint64 top);
    void updateScrollRange();
    int rowHeight() const;
    void moveDataSet(const std::function<void(class TQuery &)> &move);
    class TQuery *dataSet() const;

    TDataSource *m_dataSource = nullptr;
    QTableView *m_view = nullptr;
    QScrollBar *m_scrollBar = nullptr;
    TDBGridModel *m_model = nullptr;
    QString m_imeName;
    bool m_syncing = false;
    bool m_readFailed = false;
};
