/*
 * Prints the parent's closing report to standard output: a heading on the machine and the run
 * counts, one table, then the notes. The table is filled completely before it is printed, with the
 * grid cases first, the fills next and the peer rows last. Notes that come back with the peer rows
 * are held until the footer. Each grid case is paired here with its 1-row case, while GridCaseRows
 * does the comparing.
 */
#include "BenchReport.h"

#include "BenchOptions.h"
#include "CaseResult.h"
#include "FillResult.h"
#include "FillRows.h"
#include "GridCaseRows.h"
#include "PeerRows.h"
#include "ReportTable.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QSysInfo>
#include <QThread>

#include <cstdio>

// Only a reference is kept, so the options must outlive the report.
BenchReport::BenchReport(const BenchOptions &options)
    : m_options(options)
{
}

QString BenchReport::loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    // The first three fields are the averages: "0.52 0.58 0.59 1/467 12345" gives "0.52 0.58
    // 0.59".
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

void BenchReport::print(const std::vector<CaseResult> &cases, const std::vector<FillResult> &fills,
                        const QString &loadBefore, const QElapsedTimer &wall) const
{
    printHeading(loadBefore);
    ReportTable table;
    addGridAndFillRows(table, cases, fills, m_options.steps);
    // addPeerRows also adds to the table, so it has to run before the table is printed.
    const QStringList peerNotes =
        m_options.peerRows.isEmpty() ? QStringList() : addPeerRows(table, m_options.peerRows);
    table.print();
    printFooter(peerNotes, wall);
}

void BenchReport::printHeading(const QString &loadBefore) const
{
    std::printf("\nGrid benchmark — %s — Qt %s, %s, %d cores; %d run(s) per grid case (median), %d create+fill run(s); "
                "%d single steps each way at the start, %d at the end; first rows also from %d short runs; QT_QPA_PLATFORM=%s\n",
                QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8().constData(), qVersion(),
                QSysInfo::prettyProductName().toUtf8().constData(), QThread::idealThreadCount(), m_options.runs,
                m_options.fillRuns, m_options.startSteps, m_options.steps, m_options.firstRuns,
                qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8().constData());
    // The load "after" is read here, while the heading prints, so print() belongs right after the
    // last run.
    std::printf("Times are wall clock in a fresh process per run, warm OS file cache: each grid run comes right "
                "after its count(*) reference and an untimed count before it. 'met' only compares with the "
                "target; nothing fails on it.\nLoad average (1, 5, 15 min) before: %s; after: %s.\n\n",
                loadBefore.toUtf8().constData(), loadAverage().toUtf8().constData());
}

void BenchReport::addGridAndFillRows(ReportTable &table, const std::vector<CaseResult> &cases,
                                     const std::vector<FillResult> &fills, int steps)
{
    // A 1-row case gets nullptr rather than itself, and so does a case whose kind has no 1-row
    // case; GridCaseRows tells the two apart by result.reference.
    for (const CaseResult &result : cases)
        GridCaseRows(table, result, result.reference ? nullptr : referenceOf(result, cases), steps).add();
    for (const FillResult &fill : fills)
        addFillRows(table, fill);
}

const CaseResult *BenchReport::referenceOf(const CaseResult &result, const std::vector<CaseResult> &cases)
{
    // Engine and mode must both match, so a rollback-journal case is not set against the usual
    // SQLite table. The pointer returned points into `cases`.
    for (const CaseResult &candidate : cases)
        if (candidate.reference && candidate.sameKindAs(result))
            return &candidate;
    return nullptr;
}

void BenchReport::printFooter(const QStringList &peerNotes, const QElapsedTimer &wall)
{
    std::printf("\nFirst rows end with the first paint of DBGrid1's viewport that shows rows (an event filter from "
                "outside). Steps are the navigator's buttons; 'with repaint' adds the events the step leaves. "
                "The first far jump is the scroll bar's first move after Last to a place Last and the steps did not "
                "read near (an eighth of the way down). 'SQLite rollback-journal' cases read copies of the SQLite "
                "files in journal_mode=DELETE. Create+fill ends when Query1 has opened the new table, before the "
                "information box.\n");
    for (const QString &note : peerNotes)
        std::printf("\n%s\n", note.toUtf8().constData());
    // The cast comes before the division to keep the tenths: 93500 ms prints as 93.5 s.
    std::printf("\nBenchmark wall time: %.1f s\n", double(wall.elapsed()) / 1000);
}
