/*
 * Turns titles and rows into CSV bytes that gather in one buffer, which starts with the byte-order
 * mark and goes to the device when it reaches the flush size and once more from finish(). Both
 * kinds of line take the same path, with values first turned into the grid's text. A failed write
 * is kept for failure(), so a caller has to look there after finish().
 */
#include "CsvTableWriter.h"

#include "TDBGridModel.h"

#include <QIODevice>

namespace {
// Written in pieces of about this size, so a long table never sits in memory.
constexpr qsizetype FlushBytes = 1 << 16;

bool needsQuotes(const QString &cell)
{
    for (QChar character : cell) {
        if (character == u',' || character == u'"' || character == u'\n' || character == u'\r')
            return true;
    }
    return false;
}
} // namespace

CsvTableWriter::CsvTableWriter(QIODevice &device)
    : m_device(device)
    , m_pending("\xEF\xBB\xBF")
{
}

// Example: the cell 5" pipe becomes "5"" pipe", while a cell without special characters passes
// through unchanged.
QByteArray CsvTableWriter::quoted(const QString &cell)
{
    if (!needsQuotes(cell))
        return cell.toUtf8();
    QString doubled = cell;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return '"' + doubled.toUtf8() + '"';
}

void CsvTableWriter::writeTitles(const QStringList &titles)
{
    writeLine(titles);
}

void CsvTableWriter::writeRow(const QVariantList &cells)
{
    QStringList shown;
    shown.reserve(cells.size());
    for (const QVariant &cell : cells)
        shown << TDBGridModel::displayText(cell);
    writeLine(shown);
}

void CsvTableWriter::writeLine(const QStringList &cells)
{
    for (qsizetype column = 0; column < cells.size(); ++column) {
        if (column > 0)
            m_pending += ',';
        m_pending += quoted(cells.at(column));
    }
    m_pending += "\r\n";
    if (m_pending.size() >= FlushBytes)
        flush();
}

void CsvTableWriter::flush()
{
    // A short write counts as a failure too. After the first one nothing more is written, but the
    // buffer is still cleared, so it cannot grow over the remaining rows.
    if (m_failure.isEmpty() && !m_pending.isEmpty() && m_device.write(m_pending) != m_pending.size())
        m_failure = m_device.errorString();
    m_pending.clear();
}

void CsvTableWriter::finish()
{
    flush();
}
