// How the program's grid copes with huge tables: first rows on screen, memory,
// Last, single steps, jumps, and creating a table from a large join, on
// SQLite (WAL and rollback-journal files), PostgreSQL and MariaDB. Every
// figure is printed beside a reference measured in the same run (the 1-row
// table, the sqlite3, psql and mariadb clients, the First button) with the
// ratio and the target it is meant to stay within (Targets.cpp). Nothing
// here fails on a time: it only measures and prints.
//
// The parent process runs each measurement in a fresh child process (this
// same program, re-executed with --child), so that one case's memory and
// caches inside the process never reach the next. The OS file cache is left
// warm on purpose. bench_grid --help lists the options; scripts/bench passes
// them.
//
// The parent: GridRuns and FillRuns start the children and the reference
// shells, BenchReport prints the table. A child: GridChild or FillChild
// drives the real window and prints key=value lines (ChildReport).

#include "AliasConfig.h"
#include "BenchCommandLine.h"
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
#include <QTemporaryDir>

#include <cstdio>

namespace {

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

int runChild(const BenchOptions &options, char **argv)
{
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

int runParent(const BenchOptions &options)
{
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
    const ReferenceShells shells(options);
    GridRuns grids(options, work, shells);
    grids.run();
    const std::vector<FillResult> fills = FillRuns(options, work, shells).run();
    BenchReport(options).print(grids.results(), fills, loadBefore, wall);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    BenchCommandLine commandLine;
    const BenchCommandLine::Outcome outcome = commandLine.parse(argumentsOf(argc, argv));
    if (outcome == BenchCommandLine::Outcome::Error) {
        std::fprintf(stderr, "bench_grid: %s\n", commandLine.errorText().toLocal8Bit().constData());
        return 2;
    }
    const BenchOptions &options = commandLine.options();
    if (outcome == BenchCommandLine::Outcome::Run && options.child)
        return runChild(options, argv);
    QCoreApplication app(argc, argv);
    if (outcome == BenchCommandLine::Outcome::ShowHelp) {
        std::printf("%s", commandLine.helpText().toLocal8Bit().constData());
        return 0;
    }
    return runParent(options);
}
