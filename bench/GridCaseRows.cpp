/*
 * Turns the figures of one grid case into rows of the shared report table. Each step looks up
 * series by the child's keys, reduces them to a median or a maximum over the runs, and chooses
 * what to compare with. First rows and memory are set against the 1-row case, Last against the
 * client's count(*) on the same table, and jumps against the First button or that count. Steps,
 * scroll bar and First's own row have no target. A missing reference travels as -1 into the
 * formatting and target functions.
 */
#include "GridCaseRows.h"

#include "CaseResult.h"
#include "GridKeys.h"
#include "ReportFormat.h"
#include "ReportTable.h"
#include "Targets.h"

using namespace ReportFormat;

// The table and both cases are held by reference or pointer, so they must outlive this object.
GridCaseRows::GridCaseRows(ReportTable &table, const CaseResult &result, const CaseResult *reference, int steps)
    : m_table(table)
    , m_case(result)
    , m_reference(reference)
    , m_steps(steps)
    , m_name(result.name())
{
}

void GridCaseRows::add()
{
    // Only full runs count here: a case with nothing but short first-rows runs is still reported
    // as failed. The separator below closes the case either way.
    if (m_case.runs == 0) {
        addFailure();
    } else {
        addFirstRows();
        addMemory();
        addLast();
        addFirstFarJump();
        addSingleSteps();
        addScrollBar();
        addNewPlaces();
        addFirstAfterLast();
        addErrors();
    }
    m_table.separator();
}

// One row stands for all measures, with the joined errors cut to 300 characters.
void GridCaseRows::addFailure()
{
    m_table.add(m_name, QStringLiteral("all"), QStringLiteral("failed"), QString(), QString(), QString(), QString(),
                m_case.errors.join(QStringLiteral(" | ")).left(300));
}

void GridCaseRows::addFirstRows()
{
    const double figure = series("first_rows_ms").median();
    const double reference = referenceMedian("first_rows_ms");
    const Target *goal = target(Target::Measure::FirstRows);
    // The ratio stays empty for the 1-row case, which has nothing to be compared with. The number
    // of runs in the note is the number of figures in the series, not the configured count, so a
    // run that printed none is not included.
    m_table.add(m_name, QStringLiteral("first rows (construct -> painted)"), milliseconds(figure),
                againstReference(milliseconds(reference)), m_case.reference ? QString() : ratio(figure, reference),
                Targets::textOf(goal), Targets::metOf(goal, figure, reference),
                notes({QStringLiteral("median of %1 runs").arg(series("first_rows_ms").values().size()),
                       QStringLiteral("construct %1").arg(milliseconds(series("construct_ms").median())),
                       spreadOfTimes(series("first_rows_ms"))}));
}

void GridCaseRows::addMemory()
{
    // The notes are built per moment. arg() fills both %1 markers at once, so 1000 steps give
    // "Prior x1000, Next x1000".
    const struct
    {
        const char *key;
        const char *measure;
        QString what;
    } moments[] = {
        {"rss_first_kb", "RSS after first paint",
         QStringLiteral("process at start %1").arg(megabytes(series("rss_start_kb").median()))},
        {"rss_last_kb", "RSS after Last", QString()},
        {"rss_steps_kb", "RSS after stepping around",
         QStringLiteral("Prior x%1, Next x%1 at the end, scroll bar to 10 places").arg(m_steps)},
    };
    // One target serves all three moments. Memory is compared as megabytes over the 1-row case,
    // not as a ratio.
    const Target *goal = target(Target::Measure::Memory);
    for (const auto &moment : moments) {
        const double figure = series(moment.key).median();
        const double reference = referenceMedian(moment.key);
        m_table.add(m_name, QString::fromLatin1(moment.measure), megabytes(figure),
                    againstReference(megabytes(reference)),
                    m_case.reference ? QString() : megabytesOver(figure, reference), Targets::textOf(goal),
                    Targets::metOf(goal, figure, reference), notes({moment.what, spreadOfMemory(series(moment.key))}));
    }
}

// The click does all of Last's work: the count and the rows on screen;
// nothing goes on counting after it.
void GridCaseRows::addLast()
{
    const double figure = series("last_ms").median();
    // The count ran on this case's own table, so the 1-row case gets a ratio here too, unlike in
    // the rows above.
    const double count = m_case.countReference.median();
    const Target *goal = target(Target::Measure::Last);
    // The row count is cast to an integer because arg() would write a double of 1000000 as 1e+06.
    m_table.add(m_name, QStringLiteral("Last (navigator button)"), milliseconds(figure),
                QStringLiteral("%1 count(*) %2").arg(client(), milliseconds(count)), ratio(figure, count),
                Targets::textOf(goal), Targets::metOf(goal, figure, count),
                notes({QStringLiteral("with repaint %1").arg(milliseconds(series("last_events_ms").median())),
                       spreadOfTimes(series("last_ms")), QStringLiteral("rows %1").arg(qint64(m_case.rows))}));
}

// PostgreSQL counts blocks at this jump (up to a pass of the table), and
// MariaDB takes the keys in one pass, so their reference is the count;
// elsewhere it is one read like any jump, against First.
void GridCaseRows::addFirstFarJump()
{
    const Series &jumps = series(GridKeys::FirstFarJump);
    const double figure = jumps.median();
    const bool counts = m_case.isPostgreSQL() || m_case.isMariaDb();
    // The reference and its text are chosen by the same flag and must stay in step: an SQLite case
    // shows "First" with the First button's median, the others show their client's count(*).
    const double reference = counts ? m_case.countReference.median() : series("first_button_ms").median();
    const QString referenceText = counts ? QStringLiteral("%1 count(*) %2").arg(client(), milliseconds(reference))
                                         : QStringLiteral("First %1").arg(milliseconds(reference));
    const Target *goal = target(Target::Measure::FirstFarJump);
    // The remark on how the engine finds the place is left out for SQLite and for the 1-row case.
    m_table.add(m_name, QStringLiteral("first far jump after Last (scroll bar to 1/8)"), milliseconds(figure),
                referenceText, ratio(figure, reference), Targets::textOf(goal),
                Targets::metOf(goal, figure, reference),
                notes({!counts || m_case.reference ? QString()
                           : m_case.isMariaDb()       ? QStringLiteral("takes every 256th key in one pass")
                                                      : QStringLiteral("counts blocks from the start as far as there"),
                       spreadOfTimes(jumps)}));
}

// Absolute figures: the 1-row table has nothing to step through, so it is
// no reference for them.
void GridCaseRows::addSingleSteps()
{
    // These keys are prefixes. "next_start" becomes next_start_median_ms, next_start_max_ms and
    // next_start_events_median_ms, which have to match what the child prints.
    const struct
    {
        const char *key;
        const char *measure;
    } steps[] = {
        {"next_start", "Next at the start (median step)"},
        {"prior_start", "Prior at the start (median step)"},
        {"prior_end", "Prior at the end, after Last (median step)"},
        {"next_end", "Next at the end, after Last (median step)"},
    };
    for (const auto &step : steps) {
        const QByteArray key(step.key);
        // The figure is the median over the runs of each run's median step. The slowest step is
        // the maximum over all runs, so one slow step in a single run still shows.
        m_table.add(m_name, QString::fromLatin1(step.measure),
                    milliseconds(series((key + "_median_ms").constData()).median()), QStringLiteral("-"),
                    QStringLiteral("-"), QStringLiteral("-"), QString(),
                    notes({QStringLiteral("slowest step %1").arg(milliseconds(series((key + "_max_ms").constData()).maximum())),
                           QStringLiteral("with repaint %1")
                               .arg(milliseconds(series((key + "_events_median_ms").constData()).median()))}));
    }
}

void GridCaseRows::addScrollBar()
{
    // Medians are combined over the runs, but the slowest jump is the worst of any run.
    m_table.add(m_name, QStringLiteral("scroll bar jump + repaint (median of 10)"),
                milliseconds(series("scroll_median_ms").median()), QStringLiteral("-"), QStringLiteral("-"),
                QStringLiteral("-"), QString(),
                QStringLiteral("slowest %1").arg(milliseconds(series("scroll_max_ms").maximum())));
}

// Nine more places between those, after Last, against the First button.
// Each place's time is its median over the processes, so a place that is
// slow in every process shows, and a moment in which the machine was busy
// elsewhere does not; the single slowest jump is printed beside First's own
// slowest.
void GridCaseRows::addNewPlaces()
{
    // Starting below zero lets any measured place win, even one of 0 ms; both values stay -1 when
    // no place was measured.
    double slowestPlaceMs = -1;
    int slowestPlace = -1;
    for (int place = 0; place < GridKeys::JumpPlaces; ++place) {
        const Series &times = series(GridKeys::jumpAtPlace(place).constData());
        // Medians decide, not single jumps. A place with runs of 4, 5 and 30 ms has median 5 and
        // loses to one with 8, 8 and 9 ms, although the 30 ms still appears as the slowest single
        // jump. On a tie the earlier place is kept.
        if (!times.empty() && times.median() > slowestPlaceMs) {
            slowestPlaceMs = times.median();
            slowestPlace = place;
        }
    }
    QStringList slowestPlaceRuns;
    // Without a measured place there is no key to look up, and the list of runs stays empty.
    if (slowestPlace >= 0) {
        for (const double ms : series(GridKeys::jumpAtPlace(slowestPlace).constData()).values())
            slowestPlaceRuns << milliseconds(ms);
    }
    const double first = series("first_button_ms").median();
    const Target *goal = target(Target::Measure::SlowestNewPlace);
    // Places count from 0 in the keys and from 1 in the report, so "place 0 of 9" means none was
    // measured. The 9s are written out in the texts and do not follow GridKeys::JumpPlaces.
    m_table.add(m_name, QStringLiteral("slowest of 9 new places after Last (median of runs)"),
                milliseconds(slowestPlaceMs), QStringLiteral("First %1").arg(milliseconds(first)),
                ratio(slowestPlaceMs, first), Targets::textOf(goal), Targets::metOf(goal, slowestPlaceMs, first),
                QStringLiteral("place %1 of 9 (runs %2); median jump %3; slowest single jump %4; First: median of 9 "
                               "from far places, slowest %5")
                    .arg(QString::number(slowestPlace + 1), slowestPlaceRuns.join(QStringLiteral(", ")),
                         milliseconds(series("jump_median_ms").median()),
                         milliseconds(series("jump_max_ms").maximum()),
                         milliseconds(series("first_button_max_ms").maximum())));
}

// First's rows are at hand after Last (the grid keeps them), so every
// press should take about as long as the others.
void GridCaseRows::addFirstAfterLast()
{
    // Each figure in this series is already one run's median over its presses, so the row shows a
    // median of medians. The slowest press is taken from a separate series, over all runs.
    const Series &medians = series("first_button_ms");
    const double slowest = series("first_button_max_ms").maximum();
    QStringList runs;
    for (const double ms : medians.values())
        runs << milliseconds(ms);
    m_table.add(m_name, QStringLiteral("First after Last (9 presses from far places)"), milliseconds(medians.median()),
                QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), QString(),
                notes({QStringLiteral("slowest press %1 (%2 the median)")
                           .arg(milliseconds(slowest), ratio(slowest, medians.median())),
                       QStringLiteral("median of each run: %1").arg(runs.join(QStringLiteral(", ")))}));
}

void GridCaseRows::addErrors()
{
    if (m_case.errors.isEmpty())
        return;
    // The count covers all errors, while the text stops at 300 characters, so the count can exceed
    // what can be read beside it. Cases without a full run never get here; addFailure shows their
    // errors.
    m_table.add(m_name, QStringLiteral("errors"), QString::number(m_case.errors.size()), QString(), QString(),
                QString(), QString(), m_case.errors.join(QStringLiteral(" | ")).left(300));
}

const Series &GridCaseRows::series(const char *key) const
{
    return m_case.series(QString::fromLatin1(key));
}

double GridCaseRows::referenceMedian(const char *key) const
{
    // -1 covers both the 1-row case itself and a case that was given no reference.
    return m_reference ? m_reference->median(QString::fromLatin1(key)) : -1;
}

QString GridCaseRows::againstReference(const QString &referenceFigure) const
{
    if (m_case.reference)
        return QStringLiteral("(this is the reference)");
    // "(1 row)" is added only when a reference exists, so a missing figure is not labelled as a
    // measured one.
    return referenceFigure + QStringLiteral(" ") + (m_reference ? QStringLiteral("(1 row)") : QString());
}

const Target *GridCaseRows::target(Target::Measure measure) const
{
    // The mode is not passed on, so a rollback-journal case is held to the same target as the
    // usual SQLite case with the same label.
    return Targets::find(measure, m_case.engine, m_case.label, m_case.reference);
}

// This is only the name shown in the report; the time beside it comes from the case's
// countReference. Any engine other than PostgreSQL and MariaDB is shown as sqlite3.
QString GridCaseRows::client() const
{
    if (m_case.isPostgreSQL())
        return QStringLiteral("psql");
    return m_case.isMariaDb() ? QStringLiteral("mariadb") : QStringLiteral("sqlite3");
}
