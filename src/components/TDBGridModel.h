#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QPointer>

class QPalette;

class TQuery;

// The rows of a dataset that a grid has on screen: a window of `rowCount()`
// rows starting at result row `top()`. Only the window is ever laid out, so
// a result of any size costs the view the same. Read-only.
class TDBGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TDBGridModel(QObject *parent = nullptr);

    void setDataSet(TQuery *dataSet);

    // A new result (or none): columns and rows start again.
    void resetResult();
    // Shows `rows` rows from result row `top`, keeping the columns as they are.
    void setWindow(qint64 top, int rows);
    // The current row's indicator moved.
    void currentRowMoved();
    // The rows on show may hold other values now.
    void rowsReplaced();
    // The indicator in the colours of the palette its header is drawn with.
    void paintIndicator(const QPalette &palette);

    qint64 top() const { return m_top; }

    // A value as a cell shows it; a copy of the cells shows the same.
    static QString displayText(const QVariant &value);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // A cell could not be read from the engine.
    void readFailed(const QString &message) const;
    // The indicator's row or look changed: the row headers need painting again.
    void indicatorMoved();

private:
    QPointer<TQuery> m_dataSet;
    qint64 m_top = 0;
    int m_rows = 0;
    int m_columns = 0;
    QIcon m_indicator;
};
