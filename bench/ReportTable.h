#pragma once

#include <QString>

#include <array>
#include <vector>

// The benchmark's table: one row a measure, in columns padded to their
// widest cell, the notes last and unpadded, a rule under the heading and
// between the cases.
class ReportTable
{
public:
    void add(const QString &caseName, const QString &measure, const QString &figure, const QString &reference,
             const QString &ratio, const QString &target, const QString &met, const QString &notes);
    // A rule under the rows added so far: the end of a case.
    void separator();

    // Prints the table on standard output.
    void print() const;

private:
    static constexpr int Columns = 8;
    // Every column but the last (the notes) is padded to its widest cell.
    static constexpr int PaddedColumns = Columns - 1;
    using Row = std::array<QString, Columns>;
    using Widths = std::array<int, PaddedColumns>;

    static Row heading();
    static bool isSeparator(const Row &row);
    Widths columnWidths() const;
    static void printRow(const Row &row, const Widths &widths);
    static QString rule(const Widths &widths);

    std::vector<Row> m_rows;
};
