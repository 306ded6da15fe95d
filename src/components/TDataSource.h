#pragma once

#include <QObject>
#include <QPointer>

class TQuery;

// The link between a dataset and its data-aware controls. It passes the
// dataset's changes on; the controls act on the dataset only through it.
class TDataSource : public QObject
{
    Q_OBJECT

public:
    explicit TDataSource(QObject *parent = nullptr);

    TQuery *DataSet() const { return m_dataSet; }
    void setDataSet(TQuery *dataSet);

signals:
    void dataSetChanged();
    void activeChanged(bool active);
    void currentRowChanged(qint64 row);
    void flagsChanged(bool bof, bool eof);
    void knownRowCountChanged(qint64 knownRows, bool complete);
    void rowsReplaced(bool fieldsChanged);

private:
    QPointer<TQuery> m_dataSet;
};
