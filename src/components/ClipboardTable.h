#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QMimeData;

// Rows of cells put together for the clipboard in the two forms that
// programs paste: plain text, one line per row (each ending in a newline)
// with the cells separated by tabs, and an HTML table, which office suites
// paste as cells. A tab or line break inside a cell would split it in the
// plain text, so there it becomes a blank; in the table a line break stays
// one (<br>).
class ClipboardTable
{
public:
    ClipboardTable();

    // The column titles, as a first line and a row of headers.
    void addTitles(const QStringList &titles);
    void addRow(const QStringList &cells);

    // Both forms, ready for QClipboard::setMimeData; the table is empty after.
    std::unique_ptr<QMimeData> takeMimeData();

private:
    void addLine(const QStringList &cells, QLatin1StringView cellTag);

    QString m_text;
    QString m_html;
};
