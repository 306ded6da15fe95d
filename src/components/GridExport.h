#pragma once

#include "ExportTable.h"
#include "GridRowWalk.h"
#include "XlsxTableWriter.h"

#include <QPointer>

#include <optional>

class QWidget;
class TQuery;

// Saves a part of a dataset's result (an ExportTable) to a file: CSV
// (CsvTableWriter), an Excel workbook (XlsxTableWriter) or PDF laid out as
// the print preview lays it out (TablePrinter).
//
// The rows stream from the engine in parts with a progress box that can be
// cancelled (GridRowWalk). The file is written beside the chosen name and
// takes that name only once it is complete, so a cancelled or failed save
// leaves whatever was there before. A save sees one state of the database:
// when the result has to let its snapshot go meanwhile (another session
// waits on it), the save starts again once in the new state and says so
// afterwards; a second time it gives up. More rows than an Excel sheet holds
// are refused before anything is written. Every failure is told in a box
// that names the file; nothing else changes.
class GridExport
{
public:
    enum class Format { Csv, Xlsx, Pdf };

    struct Settings
    {
        qint64 xlsxDataRows = XlsxTableWriter::SheetRows - 1; // below the titles' row
        int sampleRows = 200; // rows a PDF's columns are measured by
        GridRowWalk::Settings walk;
    };

    GridExport(TQuery &dataSet, QWidget *owner);
    GridExport(TQuery &dataSet, QWidget *owner, Settings settings);

    // The format a file name's extension names, in any case.
    static std::optional<Format> formatOfName(const QString &path);
    // The extension of a format's files, without the dot.
    static QString extensionOf(Format format);

    // Whether `table` now is in the file at `path`. Throws DbError when the
    // rows cannot be read (the file is left as it was).
    bool save(const QString &path, Format format, const ExportTable &table);

private:
    enum class Attempt { Saved, Stopped, StateChanged };

    Attempt attempt(const QString &path, Format format, const ExportTable &table);
    Attempt writeCsvOrPdf(const QString &path, Format format, const ExportTable &table);
    Attempt writeXlsx(const QString &path, const ExportTable &table);
    Attempt attemptOf(GridRowWalk::Outcome outcome) const;
    void refuseSheet(qint64 rows) const;
    void fail(const QString &path, const QString &systemMessage, int errorNumber) const;
    void tell(const QString &text) const;

    QPointer<TQuery> m_dataSet;
    QPointer<QWidget> m_owner;
    Settings m_settings;
};
