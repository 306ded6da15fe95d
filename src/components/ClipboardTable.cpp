/*
 * Builds the plain text and the HTML side by side: each line added goes into both, with its cells
 * cleaned in the way each form needs. The HTML stays an open document until takeMimeData() closes
 * it.
 */
#include "ClipboardTable.h"

#include <QMimeData>

#include <algorithm>

namespace {
bool isLineOrCellBreak(QChar character)
{
    return character == QLatin1Char('\t') || character == QLatin1Char('\n') || character == QLatin1Char('\r');
}

QString plainCell(QString text)
{
    if (std::none_of(text.cbegin(), text.cend(), isLineOrCellBreak))
        return text;
    // Pairs go first so that one line break leaves one blank: "a\r\nb" becomes "a b", not "a  b".
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    std::replace_if(text.begin(), text.end(), isLineOrCellBreak, QLatin1Char(' '));
    return text;
}

QString htmlCell(const QString &text)
{
    // Escaping comes before the <br> tags go in, or they would be escaped too and show as text.
    QString escaped = text.toHtmlEscaped();
    if (!escaped.contains(QLatin1Char('\n')) && !escaped.contains(QLatin1Char('\r')))
        return escaped;
    const QLatin1StringView lineBreak("<br>");
    // The pair is replaced before the single characters, so "\r\n" gives one <br> and not two.
    return escaped.replace(QLatin1StringView("\r\n"), lineBreak)
        .replace(QLatin1Char('\r'), lineBreak)
        .replace(QLatin1Char('\n'), lineBreak);
}

// The character set is named in the document: some office suites read an
// HTML clipboard without one in a legacy code page and garble Korean text.
const QLatin1StringView htmlStart("<html><head><meta charset=\"utf-8\"></head><body>\n<table>\n");
const QLatin1StringView htmlEnd("</table>\n</body></html>\n");
} // namespace

ClipboardTable::ClipboardTable()
    : m_html(htmlStart)
{
}

void ClipboardTable::addTitles(const QStringList &titles)
{
    addLine(titles, QLatin1StringView("th"));
}

void ClipboardTable::addRow(const QStringList &cells)
{
    addLine(cells, QLatin1StringView("td"));
}

void ClipboardTable::addLine(const QStringList &cells, QLatin1StringView cellTag)
{
    m_html += QLatin1String("<tr>");
    for (qsizetype column = 0; column < cells.size(); ++column) {
        // The tab goes before every cell but the first, so "a" and "b" give "a\tb" with none at
        // the end.
        if (column > 0)
            m_text += QLatin1Char('\t');
        m_text += plainCell(cells.at(column));
        m_html += QLatin1Char('<') + cellTag + QLatin1Char('>') + htmlCell(cells.at(column)) + QLatin1String("</")
                  + cellTag + QLatin1Char('>');
    }
    m_text += QLatin1Char('\n');
    m_html += QLatin1String("</tr>\n");
}

std::unique_ptr<QMimeData> ClipboardTable::takeMimeData()
{
    auto data = std::make_unique<QMimeData>();
    data->setText(std::exchange(m_text, {}));
    m_html += htmlEnd;
    // Leaves the opening tags behind, not an empty string, so the next table can be filled
    // straight away, as after the constructor.
    data->setHtml(std::exchange(m_html, QString(htmlStart)));
    return data;
}
