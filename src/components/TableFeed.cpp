/*
 * Reads rows from the dataset and passes them on with their cells picked and reordered by the
 * table's column list, either a few at once for measuring or the whole range in parts to a writer.
 */
#include "TableFeed.h"

#include "TQuery.h"
#include "TableWriter.h"

namespace {
QVariantList cellsOf(const ResultRow &row, const QList<int> &columns)
{
    QVariantList cells;
    cells.reserve(columns.size());
    // An index past the end of the row gives an invalid QVariant, so later cells stay under their
    // titles.
    for (const int column : columns)
        cells << (column < int(row.size()) ? row.at(column) : QVariant());
    return cells;
}
} // namespace

TableFeed::TableFeed(TQuery &dataSet, QWidget *owner, GridRowWalk::Settings settings)
    : m_dataSet(dataSet)
    , m_owner(owner)
    , m_settings(settings)
{
}

std::vector<QVariantList> TableFeed::firstRows(const ExportTable &table, int count)
{
    std::vector<QVariantList> rows;
    const int wanted = int(qMin<qint64>(count, table.rows()));
    for (const ResultRow &row : m_dataSet.ReadRows(table.firstRow, wanted))
        rows.push_back(cellsOf(row, table.columns));
    return rows;
}

GridRowWalk::Outcome TableFeed::feed(const ExportTable &table, TableWriter &writer, const QString &label)
{
    writer.writeTitles(table.titles);
    GridRowWalk walk(m_dataSet, m_owner, label, m_settings);
    return walk.walk(table.firstRow, table.lastRow, [&](const std::vector<ResultRow> &part) {
        for (const ResultRow &row : part)
            writer.writeRow(cellsOf(row, table.columns));
        // Checked once per part: the rest of a part is still handed over after a failure.
        return writer.failure().isEmpty();
    });
}
