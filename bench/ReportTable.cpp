/*
 * Collects the report's rows in memory and prints them as aligned text. Nothing is written until
 * print(), because the column widths depend on every row. A rule between cases is stored as an
 * ordinary row with empty cells and recognised again when printing.
 */
#include "ReportTable.h"

#include <algorithm>
#include <cstdio>

void ReportTable::add(const QString &caseName, const QString &measure, const QString &figure,
                      const QString &reference, const QString &ratio, const QString &target, const QString &met,
                      const QString &notes)
{
    m_rows.push_back({caseName, measure, figure, reference, ratio, target, met, notes});
}

void ReportTable::separator()
{
    // Eight empty cells, which isSeparator() takes for a rule and which widen no column.
    m_rows.push_back({});
}

void ReportTable::print() const
{
    // Measured over the whole table first, so a row added after print() has begun its work would
    // not be counted; add all rows before.
    const Widths widths = columnWidths();
    const QByteArray ruleLine = rule(widths).toUtf8();
    printRow(heading(), widths);
    std::printf("%s\n", ruleLine.constData());
    for (const Row &row : m_rows) {
        if (isSeparator(row))
            std::printf("%s\n", ruleLine.constData());
        else
            printRow(row, widths);
    }
    std::fflush(stdout);
}

ReportTable::Row ReportTable::heading()
{
    return {QStringLiteral("case"), QStringLiteral("measure"), QStringLiteral("figure"),
            QStringLiteral("reference"), QStringLiteral("ratio/diff"), QStringLiteral("target"),
            QStringLiteral("met"), QStringLiteral("notes")};
}

// A row with neither case nor measure, whether from separator() or from the
// rows measured outside this program.
bool ReportTable::isSeparator(const Row &row)
{
    return row[0].isEmpty() && row[1].isEmpty();
}

ReportTable::Widths ReportTable::columnWidths() const
{
    Widths widths{};
    auto widen = [&widths](const Row &row) {
        for (int column = 0; column < PaddedColumns; ++column)
            widths[column] = std::max(widths[column], int(row[column].size()));
    };
    // The heading counts too, so a column is never narrower than its title.
    widen(heading());
    for (const Row &row : m_rows)
        widen(row);
    return widths;
}

void ReportTable::printRow(const Row &row, const Widths &widths)
{
    QString line;
    for (int column = 0; column < PaddedColumns; ++column)
        line += row[column].leftJustified(widths[column]) + QStringLiteral("  ");
    line += row[PaddedColumns];
    // Trimming removes the padding that would trail behind a row without notes.
    std::printf("%s\n", line.trimmed().toUtf8().constData());
}

// As wide as the padded columns with their gaps, and a little into the notes.
QString ReportTable::rule(const Widths &widths)
{
    // Each width counts with its gap of two spaces: seven columns adding up to 50 make 64, and the
    // rule is 74 dashes long.
    int total = 0;
    for (const int width : widths)
        total += width + 2;
    return QString(total + 10, QLatin1Char('-'));
}
