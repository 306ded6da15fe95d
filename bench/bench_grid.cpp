// How the program's grid copes with huge tables: first rows on screen, memory,
// Last, single steps, and creating a table from a large join. Every figure is
// printed beside a reference measured in the same run (the 1-row table, the
// sqlite3 shell, psql) with the ratio and the target it is meant to stay
// within (Targets.cpp). Nothing here fails on a time: it only measures and
// prints.
//
// The parent process runs each measurement in a fresh child process (this
// same program, re-executed with --child), so that one case's memory and
// caches inside the process never reach the next. The OS file cache is left
// warm on purpose.
//
// The parent: GridRuns and FillRuns start the children and the reference
// shells, BenchReport prints the table. A child: GridChild or FillChild
// drives the real window and prints key=value lines (ChildReport).
//
// Parent:
//   bench_grid --sqlite-ref LABEL=PATH [--sqlite LABEL=PATH]... [--fill-db LABEL=PATH]
//              [--pg-host DIR --pg-port N --pg-user NAME
//               --pg-ref LABEL=DB [--pg LABEL=DB]... [--pg-fill LABEL=DB] [--pg-ctl PATH]]
//              [--runs N] [--first-runs N] [--fill-runs N] [--steps N] [--start-steps N]
//              [--work DIR] [--sqlite3 PATH] [--psql PATH] [--peer-rows FILE]
//   LABEL "1" is the 1-row reference; "1M" and "10M" get their targets.
//   --pg-ctl names a command that takes "restart" (scripts/pg-test-server's
//   DIR/ctl): the server is restarted, which checkpoints, before each
//   PostgreSQL create+fill turn. The PostgreSQL password comes from the
//   environment (PGPASSWORD), never from the command line.
//   --peer-rows adds rows measured outside this program in the same run
//   (bench/peer-first-rows: another program beside ours) to the table.
// Children (started by the parent):
//   bench_grid --child grid --config INI [--steps N] [--start-steps N] [--first-only]
//   bench_grid --child fill --config INI --table NAME
//   They print key=value lines on standard output.

#include "AliasConfig.h"
#include "BenchOptions.h"
#include "BenchReport.h"
#include "ChildAnswerer.h"
#include "FillChild.h"
#include "FillRuns.h"
#include "GridChild.h"
#include "GridRuns.h"
#include "ReferenceShells.h"
#include "TApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

int runChild(int argc, char **argv)
{
    BenchOptions options;
    for (int i = 2; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QString next = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (arg == QLatin1String("--config")) { options.config = next; ++i; }
        else if (arg == QLatin1String("--table")) { options.table = next; ++i; }
        else if (arg == QLatin1String("--steps")) { options.steps = next.toInt(); ++i; }
        else if (arg == QLatin1String("--start-steps")) { options.startSteps = next.toInt(); ++i; }
        else if (arg == QLatin1String("--first-only")) options.firstOnly = true;
        else if (options.childMode.isEmpty()) options.childMode = arg;
    }
    // The window's toolkit sees none of the benchmark's arguments.
    int toolkitArgc = 1;
    TApplication app(toolkitArgc, argv);
    app.Initialize();
    AliasConfig::setConfigFileOverride(options.config);
    QElapsedTimer clock;
    clock.start();
    ChildAnswerer answerer(clock);
    if (options.childMode == QLatin1String("grid")) {
        GridChild grid(clock, answerer, options.steps, options.startSteps);
        return options.firstOnly ? grid.runFirstRowsOnly() : grid.run();
    }
    if (options.childMode == QLatin1String("fill"))
        return FillChild(clock, answerer).run(options.table);
    std::fprintf(stderr, "unknown child mode\n");
    return 2;
}

// ---------------------------------------------------------------- parent side

// The parent's options; false after printing why they do not do.
bool parseParentArguments(const QStringList &args, BenchOptions &options)
{
    options.workBase = QDir::tempPath();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const QString next = i + 1 < args.size() ? args[i + 1] : QString();
        auto labelled = [&]() {
            const qsizetype eq = next.indexOf(QLatin1Char('='));
            const QString label = eq > 0 ? next.left(eq) : QString();
            const QString where = eq > 0 ? next.mid(eq + 1) : next;
            ++i;
            return BenchOptions::Database{label.isEmpty() ? QFileInfo(where).baseName() : label, where};
        };
        if (a == QLatin1String("--sqlite-ref")) options.sqliteReference = labelled();
        else if (a == QLatin1String("--sqlite")) options.sqliteCases.push_back(labelled());
        else if (a == QLatin1String("--fill-db")) options.sqliteFill = labelled();
        else if (a == QLatin1String("--pg-ref")) options.pgReference = labelled();
        else if (a == QLatin1String("--pg")) options.pgCases.push_back(labelled());
        else if (a == QLatin1String("--pg-fill")) options.pgFill = labelled();
        else if (a == QLatin1String("--pg-host")) { options.pg.host = next; ++i; }
        else if (a == QLatin1String("--pg-port")) { options.pg.port = next; ++i; }
        else if (a == QLatin1String("--pg-user")) { options.pg.user = next; ++i; }
        else if (a == QLatin1String("--runs")) { options.runs = std::max(1, next.toInt()); ++i; }
        else if (a == QLatin1String("--first-runs")) { options.firstRuns = std::max(0, next.toInt()); ++i; }
        else if (a == QLatin1String("--fill-runs")) { options.fillRuns = std::max(0, next.toInt()); ++i; }
        else if (a == QLatin1String("--steps")) { options.steps = std::max(1, next.toInt()); ++i; }
        else if (a == QLatin1String("--start-steps")) { options.startSteps = std::max(1, next.toInt()); ++i; }
        else if (a == QLatin1String("--work")) { options.workBase = next; ++i; }
        else if (a == QLatin1String("--sqlite3")) { options.sqlite3 = next; ++i; }
        else if (a == QLatin1String("--psql")) { options.psql = next; ++i; }
        else if (a == QLatin1String("--pg-ctl")) { options.pgCtl = next; ++i; }
        else if (a == QLatin1String("--peer-rows")) { options.peerRows = next; ++i; }
        else {
            std::fprintf(stderr, "bench_grid: unknown argument %s (see the top of bench/bench_grid.cpp)\n",
                         a.toLocal8Bit().constData());
            return false;
        }
    }
    if (!options.sqliteReference && !options.pgReference) {
        std::fprintf(stderr, "bench_grid: give at least --sqlite-ref LABEL=PATH or --pg-ref LABEL=DB\n");
        return false;
    }
    return true;
}

int runParent(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BenchOptions options;
    if (!parseParentArguments(app.arguments(), options))
        return 2;
    QTemporaryDir workDir(QDir(options.workBase).filePath(QStringLiteral("tblcreate-bench-XXXXXX")));
    if (!workDir.isValid()) {
        std::fprintf(stderr, "bench_grid: cannot make a work folder under %s\n",
                     options.workBase.toLocal8Bit().constData());
        return 1;
    }
    const QDir work(workDir.path());
    QElapsedTimer wall;
    wall.start();
    const QString loadBefore = BenchReport::loadAverage();
    const ReferenceShells shells(options.sqlite3, options.psql, options.pg);
    GridRuns grids(options, work, shells);
    grids.run();
    const std::vector<FillResult> fills = FillRuns(options, work, shells).run();
    BenchReport(options).print(grids.results(), fills, loadBefore, wall);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    return runParent(argc, argv);
}
