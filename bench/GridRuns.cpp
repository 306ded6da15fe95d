/*
 * Turns the options into a list of cases, then measures each case in child processes and through
 * the engine's own client. The constructor fills m_cases and writes the alias files. run() then
 * goes over that list in rounds and adds what every run gave to the case's CaseResult, and
 * results() copies those out, so it has figures only after run(). A failed child leaves an error
 * text in its case and the other runs go on.
 */
#include "GridRuns.h"

#include "AliasFile.h"
#include "BenchOptions.h"
#include "ChildResult.h"
#include "GridKeys.h"
#include "Progress.h"
#include "ReferenceShells.h"

// The options and the shells are kept by reference and must outlive this object; the work folder
// is copied.
GridRuns::GridRuns(const BenchOptions &options, const QDir &work, const ReferenceShells &shells)
    : m_options(options)
    , m_work(work)
    , m_shells(shells)
{
    // The order of these four calls is the order of the cases in m_cases, and so of the runs
    // within a round and of results().
    addSqliteCases();
    addSqliteJournalCases();
    addPostgresqlCases();
    addMariaDbCases();
}

void GridRuns::run()
{
    warmUp();
    // The rounds are the outer loop. With two runs and cases A and B the order is count A, grid A,
    // count B, grid B, and then the same four again.
    for (int run = 0; run < m_options.runs; ++run)
        for (GridCase &gridCase : m_cases) {
            runCountReference(gridCase, run);
            runGridOnce(gridCase, run);
        }
    // These runs add to the same construct_ms and first_rows_ms series as the full runs, so those
    // two series can hold up to runs + firstRuns values.
    for (int run = 0; run < m_options.firstRuns; ++run)
        for (GridCase &gridCase : m_cases)
            runFirstRowsOnce(gridCase, run);
    // Left to the end because only then is it known whether a case's count failed in every run.
    for (GridCase &gridCase : m_cases)
        reportCountErrors(gridCase);
}

std::vector<CaseResult> GridRuns::results() const
{
    std::vector<CaseResult> results;
    for (const GridCase &gridCase : m_cases)
        results.push_back(gridCase.result);
    return results;
}

void GridRuns::addSqliteCases()
{
    addEngineCases({EngineName::SQLite, QString(), m_options.sqliteReference, m_options.sqliteCases,
                    sqliteAliases(QStringLiteral("sqlite-")), {}});
}

void GridRuns::addSqliteJournalCases()
{
    addEngineCases({EngineName::SQLite, QStringLiteral("rollback-journal"), m_options.sqliteJournalReference,
                    m_options.sqliteJournalCases, sqliteAliases(QStringLiteral("sqlite-journal-")), {}});
}

// Alias files named PREFIX + the case's label.
GridRuns::AliasWriter GridRuns::sqliteAliases(const QString &prefix) const
{
    // The prefix is captured by value, since the writer is called after this function has
    // returned.
    return [this, prefix](const BenchOptions::Database &database) {
        return AliasFile::writeSqlite(m_work, prefix + database.label, database.where);
    };
}

void GridRuns::addPostgresqlCases()
{
    // Without a host there are no PostgreSQL cases at all, and the report simply lacks them.
    if (!m_options.pg.valid())
        return;
    addEngineCases({EngineName::PostgreSQL, QString(), m_options.pgReference, m_options.pgCases,
                    [this](const BenchOptions::Database &database) {
                        return AliasFile::writePostgresql(m_work, QStringLiteral("pg-") + database.label,
                                                          m_options.pg, database.where);
                    },
                    {}});
}

void GridRuns::addMariaDbCases()
{
    // Needs the home folder as well as the host, because the login's option file is looked for
    // there.
    if (!m_options.mariadb.valid())
        return;
    addEngineCases({EngineName::MariaDB, QString(), m_options.mariadbReference, m_options.mariadbCases,
                    [this](const BenchOptions::Database &database) {
                        return AliasFile::writeMariaDb(m_work, QStringLiteral("mariadb-") + database.label,
                                                       m_options.mariadb, database.where);
                    },
                    m_options.mariadb.environment()});
}

// The 1-row reference first, then the large tables; nothing without the reference.
void GridRuns::addEngineCases(const EngineCases &cases)
{
    if (!cases.reference)
        return;
    // The reference goes to the front so that index 0 marks it below: with two large tables this
    // makes three cases, and only the first has result.reference set.
    std::vector<BenchOptions::Database> all{*cases.reference};
    all.insert(all.end(), cases.large.begin(), cases.large.end());
    for (size_t i = 0; i < all.size(); ++i) {
        GridCase gridCase;
        gridCase.result.engine = cases.engine;
        gridCase.result.mode = cases.mode;
        gridCase.result.label = all[i].label;
        gridCase.result.reference = i == 0;
        gridCase.database = all[i].where;
        // The alias is written once, here, and its path serves every child run of the case.
        gridCase.config = cases.writeAlias(all[i]);
        gridCase.environment = cases.environment;
        m_cases.push_back(gridCase);
    }
}

// One discarded run per engine first, so that loading the program and its
// libraries from disk is not charged to whichever case comes first.
void GridRuns::warmUp()
{
    for (const GridCase &gridCase : m_cases) {
        // SQLite with a rollback journal has a reference of its own, so it gets its own warm-up
        // too.
        if (!gridCase.result.reference)
            continue;
        progress(QStringLiteral("%1: warm-up run (discarded)").arg(gridCase.result.name()));
        // The result is dropped, so a child that fails here adds no error to the case; only the
        // measured runs record theirs.
        ChildResult::runChild(gridChildArguments(gridCase.config, 10, 10), gridCase.environment);
    }
}

void GridRuns::runGridOnce(GridCase &gridCase, int run)
{
    CaseResult &result = gridCase.result;
    progress(QStringLiteral("%1: grid run %2 of %3")
                 .arg(result.name(), QString::number(run + 1), QString::number(m_options.runs)));
    const ChildResult child = ChildResult::runChild(
        gridChildArguments(gridCase.config, m_options.steps, m_options.startSteps), gridCase.environment);
    // A failed run is not counted, so result.runs can end below the number of runs asked for.
    if (!child.ok) {
        result.errors << child.error;
        return;
    }
    ++result.runs;
    // A name the child did not print is skipped, so a series may hold fewer values than
    // result.runs.
    for (const QString &key : GridKeys::kept()) {
        const auto found = child.values.find(key);
        if (found != child.values.end())
            result.seriesByKey[key].add(found->second);
    }
    // Each successful run overwrites the row count, so the last one stands; -1 means that run
    // printed none.
    const auto rows = child.values.find(QStringLiteral("rows"));
    result.rows = rows != child.values.end() ? rows->second : -1;
}

// Only the first rows (and the memory then): cheap, so run more often.
void GridRuns::runFirstRowsOnce(GridCase &gridCase, int run)
{
    CaseResult &result = gridCase.result;
    progress(QStringLiteral("%1: first rows run %2 of %3")
                 .arg(result.name(), QString::number(run + 1), QString::number(m_options.firstRuns)));
    const ChildResult child = ChildResult::runChild(
        gridChildArguments(gridCase.config, 1, 1) << QStringLiteral("--first-only"), gridCase.environment);
    if (!child.ok) {
        result.errors << child.error;
        return;
    }
    // Counted apart from the full runs, as only two of the measures gain a value here.
    ++result.firstRuns;
    for (const char *key : {"construct_ms", "first_rows_ms"})
        result.seriesByKey[QString::fromLatin1(key)].add(child.values.at(QString::fromLatin1(key)));
}

// The client's count(*) right before each grid run, after one untimed
// count: the run and its reference find the case's data equally warm.
// Between two runs of a case the other cases read gigabytes, and a machine
// that reclaims idle page cache on its own (as DAMON does here) may have
// dropped the case's file by then.
void GridRuns::runCountReference(GridCase &gridCase, int run)
{
    CaseResult &result = gridCase.result;
    progress(QStringLiteral("%1: count(*) in the engine's client, run %2 of %3")
                 .arg(result.name(), QString::number(run + 1), QString::number(m_options.runs)));
    // This time is thrown away, but a complaint is kept. The shells write the error text only on
    // failure, so a later success does not clear it.
    countMs(gridCase, &gridCase.countError);
    // A failed count comes back as -1, which the series leaves out.
    result.countReference.add(countMs(gridCase, &gridCase.countError));
}

void GridRuns::reportCountErrors(GridCase &gridCase)
{
    CaseResult &result = gridCase.result;
    // A single count that worked is enough to keep an earlier complaint out of the report. The
    // text is cut to 200 characters to keep the report readable.
    if (result.countReference.empty() && !gridCase.countError.isEmpty())
        result.errors << QStringLiteral("count(*) reference: ") + gridCase.countError.left(200);
}

double GridRuns::countMs(const GridCase &gridCase, QString *error) const
{
    if (gridCase.result.isPostgreSQL())
        return m_shells.psqlMs(gridCase.database, ReferenceShells::countStatement(), error);
    if (gridCase.result.isMariaDb())
        return m_shells.mariadbMs(gridCase.database, ReferenceShells::countStatement(), error);
    return m_shells.sqliteMs(gridCase.database, ReferenceShells::countStatement(), error);
}

QStringList GridRuns::gridChildArguments(const QString &config, int steps, int startSteps)
{
    // Returned by value, so a caller can append its own switches, as runFirstRowsOnce does with
    // --first-only.
    return {QStringLiteral("--child"), QStringLiteral("grid"), QStringLiteral("--config"), config,
            QStringLiteral("--steps"), QString::number(steps), QStringLiteral("--start-steps"),
            QString::number(startSteps)};
}
