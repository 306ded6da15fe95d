/*
 * Forwards one dataset's signals as the source's own, so listeners stay connected to the source
 * while setDataSet swaps the dataset behind it.
 */
#include "TDataSource.h"

#include "TQuery.h"

TDataSource::TDataSource(QObject *parent)
    : QObject(parent)
{
}

void TDataSource::setDataSet(TQuery *dataSet)
{
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (m_dataSet) {
        connect(m_dataSet, &TQuery::activeChanged, this, &TDataSource::activeChanged);
        connect(m_dataSet, &TQuery::currentRowChanged, this, &TDataSource::currentRowChanged);
        connect(m_dataSet, &TQuery::flagsChanged, this, &TDataSource::flagsChanged);
        connect(m_dataSet, &TQuery::knownRowCountChanged, this, &TDataSource::knownRowCountChanged);
        connect(m_dataSet, &TQuery::rowsReplaced, this, &TDataSource::rowsReplaced);
        // QPointer is cleared before destroyed is emitted, so listeners that call DataSet() here
        // get null, not a dying object.
        connect(m_dataSet, &QObject::destroyed, this, [this] { emit dataSetChanged(); });
    }
    emit dataSetChanged();
}
