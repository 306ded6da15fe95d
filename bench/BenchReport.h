#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QElapsedTimer;
class ReportTable;
struct BenchOptions;
struct CaseResult;
struct FillResult;

// What the parent prints at the end: a heading that says how and where it
// measured, the table, and the notes under it.
class BenchReport
{
public:
    explicit BenchReport(const BenchOptions &options);

    // The machine's load (/proc/loadavg): other work on it shows up in the figures.
    static QString loadAverage();

    void print(const std::vector<CaseResult> &cases, const std::vector<FillResult> &fills,
               const QString &loadBefore, const QElapsedTimer &wall) const;

private:
    void printHeading(const QString &loadBefore) const;
    // The grid cases, each against its engine's 1-row case, then the fills.
    static void addGridAndFillRows(ReportTable &table, const std::vector<CaseResult> &cases,
                                   const std::vector<FillResult> &fills, int steps);
    // The 1-row case of the same engine reached the same way; nullptr when there is none.
    static const CaseResult *referenceOf(const CaseResult &result, const std::vector<CaseResult> &cases);
    static void printFooter(const QStringList &peerNotes, const QElapsedTimer &wall);

    const BenchOptions &m_options;
};
