#pragma once

#include "ExportTable.h"
#include "GridRowWalk.h"

#include <QPointer>

class QPrinter;
class QWidget;
class TQuery;

// Shows a part of a dataset's result (an ExportTable) in Qt's print preview,
// "인쇄 미리 보기", laid out by TablePrinter on a page turned as the columns
// need; from there Qt's print dialog prints it on the system's printers or
// to a PDF file. The preview paints every page, so a table of more pages
// than a person would print asks first.
class GridPrintPreview
{
public:
    struct Settings
    {
        int pagesWithoutAsking = 100;
        int sampleRows = 200; // rows the columns are measured by
        GridRowWalk::Settings walk;
    };

    GridPrintPreview(TQuery &dataSet, QWidget *owner);
    GridPrintPreview(TQuery &dataSet, QWidget *owner, Settings settings);

    // Runs the preview until it is closed. Throws DbError.
    void show(const ExportTable &table);

private:
    bool confirmPages(int pages) const;
    void paint(QPrinter &printer, const ExportTable &table);

    QPointer<TQuery> m_dataSet;
    QPointer<QWidget> m_owner;
    Settings m_settings;
};
