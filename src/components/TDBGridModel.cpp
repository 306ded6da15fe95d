/*
 * Maps a small window of view rows onto the rows of a dataset: view row r is result row top + r.
 * Values are not stored here but read from the dataset whenever a view asks, so scrolling only
 * changes the top and announces that the cells differ. After a reset the window has no rows until
 * setWindow() gives it some.
 */
#include "TDBGridModel.h"

#include "ErrorText.h"
#include "TGlyph.h"
#include "TQuery.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPolygonF>

namespace {
QIcon indicatorIcon(const QPalette &palette)
{
    return TGlyph::paint(QSize(8, 10), palette, [](QPainter &painter) {
        painter.drawPolygon(QPolygonF({QPointF(2, 1), QPointF(7, 5), QPointF(2, 9)}));
    });
}
} // namespace

QString TDBGridModel::displayText(const QVariant &value)
{
    if (value.isNull())
        return {};
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
    if (value.userType() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

TDBGridModel::TDBGridModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_indicator(indicatorIcon(QGuiApplication::palette()))
{
}

void TDBGridModel::paintIndicator(const QPalette &palette)
{
    m_indicator = indicatorIcon(palette);
    // The current row is the same, but this signal is what repaints the indicator column.
    currentRowMoved();
}

void TDBGridModel::setDataSet(TQuery *dataSet)
{
    m_dataSet = dataSet;
    resetResult();
}

void TDBGridModel::resetResult()
{
    beginResetModel();
    m_top = 0;
    m_rows = 0;
    // An inactive dataset counts as having no columns, just like a missing one.
    m_columns = m_dataSet && m_dataSet->Active() ? m_dataSet->FieldCount() : 0;
    endResetModel();
}

void TDBGridModel::rowsReplaced()
{
    if (m_rows > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1), {Qt::DisplayRole});
}

void TDBGridModel::setWindow(qint64 top, int rows)
{
    // The dataset is told first, because the signals below can make a view read cells at once.
    if (m_dataSet)
        m_dataSet->ShowingRows(top, rows);
    if (rows < m_rows) {
        // Rows are removed or added at the end whichever way the grid scrolled: going from 20 rows
        // to 15 removes 15 to 19. If the top moved as well, the dataChanged() below makes views
        // read every remaining cell again.
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    } else if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
    if (top != m_top) {
        m_top = top;
        if (m_rows > 0 && m_columns > 0)
            emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
    }
    currentRowMoved();
}

// Not headerDataChanged(): item views answer that with a full layout and a
// second paint of every cell, and only the indicator column changes here.
void TDBGridModel::currentRowMoved()
{
    if (m_rows > 0)
        emit indicatorMoved();
}

int TDBGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TDBGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant TDBGridModel::data(const QModelIndex &index, int role) const
{
    if (!m_dataSet || !index.isValid() || role != Qt::DisplayRole)
        return {};
    // Views call this while painting, and Qt does not support exceptions passing through its code.
    // A failed read is therefore signalled and the cell stays blank.
    try {
        return displayText(m_dataSet->Value(m_top + index.row(), index.column()));
    } catch (const std::exception &error) {
        emit readFailed(ErrorText::MessageOf(error));
    }
    return {};
}

QVariant TDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && m_dataSet && section < m_dataSet->FieldCount())
            return m_dataSet->FieldNames().at(section);
        return {};
    }
    // RecNo() is compared with a result row, so the indicator disappears while the current row is
    // outside the window.
    if (role == Qt::DecorationRole && m_dataSet && m_top + section == m_dataSet->RecNo())
        return m_indicator;
    return {};
}

Qt::ItemFlags TDBGridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
