/*
 * Copies a range of result rows by walking them in parts and adding each part's displayed cells to
 * one clipboard table. The range, the columns and the dataset are checked first, then the line
 * limit, so a refused copy reads nothing. The clipboard is touched only after the walk reports
 * that it is complete.
 */
#include "GridCopy.h"

#include "ClipboardTable.h"
#include "GridRowWalk.h"
#include "ErrorText.h"
#include "TDBGridModel.h"
#include "TMessageBox.h"
#include "TQuery.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>

namespace {
QStringList shownCells(const ResultRow &row, const QList<int> &columns)
{
    QStringList cells;
    cells.reserve(columns.size());
    // A row shorter than the column list expects yields the text of a null value, so the later
    // cells keep their places.
    for (int column : columns)
        cells << TDBGridModel::displayText(column < row.size() ? row.at(column) : QVariant());
    return cells;
}
} // namespace

GridCopy::GridCopy(TQuery &dataSet, QWidget *owner)
    : GridCopy(dataSet, owner, Settings())
{
}

GridCopy::GridCopy(TQuery &dataSet, QWidget *owner, Settings settings)
    : m_dataSet(&dataSet)
    , m_owner(owner)
    , m_settings(settings)
{
}

bool GridCopy::copy(qint64 first, qint64 last, const QList<int> &columns, const QStringList &titles)
{
    // Both ends are included: rows 3 to 5 make 3, and a last row of -1 with a first of 0 makes
    // none.
    const qint64 rows = last - first + 1;
    if (rows <= 0 || columns.isEmpty() || !m_dataSet || !m_dataSet->Active())
        return false;
    // The titles take a line of their own: with the default limit, 1048576 rows fit without titles
    // but are refused with them.
    const qint64 lines = rows + (titles.isEmpty() ? 0 : 1);
    if (lines > m_settings.maxLines) {
        refuse(lines, !titles.isEmpty());
        return false;
    }

    ClipboardTable table;
    if (!titles.isEmpty())
        table.addTitles(titles);
    GridRowWalk walk(*m_dataSet, m_owner, QStringLiteral("행을 복사하는 중…"),
                     {m_settings.rowsPerRead, m_settings.progressDelay, false});
    const auto outcome = walk.walk(first, last, [&](const std::vector<ResultRow> &part) {
        for (const ResultRow &row : part)
            table.addRow(shownCells(row, columns));
        return true;
    });
    if (outcome != GridRowWalk::Outcome::Complete)
        return false;
    // The clipboard takes ownership of the data, hence release().
    QGuiApplication::clipboard()->setMimeData(table.takeMimeData().release());
    return true;
}

void GridCopy::refuse(qint64 lines, bool withTitles) const
{
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    const QString selected = withTitles ? QStringLiteral("선택한 행이 머리글을 포함해 %1개여서 복사할 수 없습니다.")
                                        : QStringLiteral("선택한 행이 %1개여서 복사할 수 없습니다.");
    const QString limit = QStringLiteral("스프레드시트 한 시트에 들어가는 %1행까지만 복사할 수 있습니다.");
    const QString text = selected.arg(korean.toString(lines)) + QLatin1Char('\n')
                         + limit.arg(korean.toString(m_settings.maxLines));
    TMessageBox::ErrorBox(m_owner ? m_owner->window() : nullptr, text, ErrorText::Title());
}
