#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The part of a grid's result that is saved or printed: result rows
// `firstRow` to `lastRow` of the result's `columns` (in the order the grid
// shows them), under their `titles`, with the table's `title` for a page's
// heading and a sheet's name.
struct ExportTable
{
    QString title;
    qint64 firstRow = 0;
    qint64 lastRow = -1;
    QList<int> columns;
    QStringList titles;

    qint64 rows() const { return lastRow - firstRow + 1; }
};
