#pragma once

#include "ExportTable.h"
#include "GridRowWalk.h"

#include <QVariantList>

#include <vector>

class TableWriter;

// Hands the rows of an ExportTable from a dataset to a TableWriter, the
// titles first, walking the result in parts (see GridRowWalk), each row cut
// down to the table's columns.
class TableFeed
{
public:
    TableFeed(TQuery &dataSet, QWidget *owner, GridRowWalk::Settings settings);

    // The table's first `count` rows, cut down to its columns: what a layout
    // measures its columns by. Throws DbError.
    std::vector<QVariantList> firstRows(const ExportTable &table, int count);

    // Writes the whole table; `label` is the progress box's text. A writer
    // that fails ends the walk (Cancelled), its failure() says why. Throws
    // DbError.
    GridRowWalk::Outcome feed(const ExportTable &table, TableWriter &writer, const QString &label);

private:
    TQuery &m_dataSet;
    QWidget *m_owner;
    GridRowWalk::Settings m_settings;
};
