#pragma once

#include "TableWriter.h"

#include <QList>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A table as an Excel workbook of one sheet, written by libxlsxwriter: the
// titles in bold in a first row that stays in view (frozen), numbers as
// numbers and everything else as the grid shows it, each column as wide as
// its widest cell. Rows go to the library's temporary files as they come, so
// a long table costs no more memory than a short one. The library does not
// check the writes to those files, so a finished workbook is read through
// once to see that its sheet is whole.
class XlsxTableWriter : public TableWriter
{
public:
    // Rows a sheet holds, the titles' row included.
    static constexpr qint64 SheetRows = 1048576;
    // Characters in a cell, and in a sheet's name, that Excel accepts.
    static constexpr int CellCharacters = 32767;
    static constexpr int SheetNameCharacters = 31;

    // Writes the workbook to `path`; its sheet is named after `tableName`
    // (see sheetName).
    XlsxTableWriter(const QString &path, const QString &tableName);
    ~XlsxTableWriter() override;
    XlsxTableWriter(const XlsxTableWriter &) = delete;
    XlsxTableWriter &operator=(const XlsxTableWriter &) = delete;

    void writeTitles(const QStringList &titles) override;
    void writeRow(const QVariantList &cells) override;
    void finish() override;
    QString failure() const override { return m_failure; }

    // `tableName` as Excel allows a sheet to be named: without []:*?/\ and
    // control characters, blanks run together, without a quote at either
    // end, at most 31 characters; "Sheet1" when nothing is left.
    static QString sheetName(const QString &tableName);

private:
    void writeText(int column, const QString &text, lxw_format *format);
    void widen(int column, const QString &text);
    void check(int error);

    QString m_path;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_bold = nullptr;
    quint32 m_row = 0;
    QList<int> m_widths;
    QString m_failure;
};
