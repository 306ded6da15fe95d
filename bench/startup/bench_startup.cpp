// The start-up case of scripts/bench: the program against a bare Qt window
// (bench_bare_window) on the same SQLite file, started in turns, each seen
// from outside by StartupWatch. Prints both medians and their ratios.
//
//     bench_startup --runs N --program PATH --config INI --bare PATH DATABASE
// Runs on a private X display with a window manager (scripts/desktop-session).
#include "StartupWatch.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// With an even count the mean of the two middle values: {10, 20, 30, 40} gives 25. The list must
// not be empty; main sees to that by asking for at least one run.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The figures of one program's counted starts; the same index in both lists is the same start.
struct Series
{
    std::vector<double> firstRowsMs;
    std::vector<double> residentMb;
};
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("runs"), QStringLiteral("starts of each"), QStringLiteral("N"), QStringLiteral("15")},
                       {QStringLiteral("program"), QStringLiteral("the program"), QStringLiteral("PATH")},
                       {QStringLiteral("config"), QStringLiteral("its alias file"), QStringLiteral("INI")},
                       {QStringLiteral("bare"), QStringLiteral("the bare window"), QStringLiteral("PATH")}});
    parser.addPositionalArgument(QStringLiteral("DATABASE"), QStringLiteral("the demo SQLite file"));
    parser.process(application);
    const int runs = parser.value(QStringLiteral("runs")).toInt();
    // showHelp prints the usage and ends the process with code 2, so the code below can rely on
    // one database and at least one run.
    if (parser.positionalArguments().size() != 1 || runs < 1)
        parser.showHelp(2);
    const QString database = parser.positionalArguments().front();

    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    // xcb_connect gives back a connection object even when it fails, so the error has to be asked
    // for and a null test would not do.
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "bench_startup: no X display\n");
        return 1;
    }
    StartupWatch watch(connection);
    // Only the program gets this variable; the bare window takes the database as its argument.
    const QStringList programEnvironment{QStringLiteral("DBENGINE_CONFIG=") + parser.value(QStringLiteral("config"))};
    Series program, bare;
    QTextStream err(stderr);
    // One start of each first, not counted: the libraries come into the cache.
    for (int run = -1; run < runs; ++run) {
        // Each run ends its process before it returns, so the program and the bare window are
        // never measured at the same time. Taking turns spreads a slow spell of the machine over
        // both.
        const auto ours = watch.run(parser.value(QStringLiteral("program")), {}, programEnvironment);
        const auto reference = watch.run(parser.value(QStringLiteral("bare")), {database}, {});
        // One failed start ends the whole benchmark. When both fail, the message names the
        // program.
        if (!ours || !reference) {
            err << "bench_startup: a start showed no settled window (" << (ours ? "the bare window" : "the program")
                << ")\n";
            return 1;
        }
        // Run -1 is the warm-up: with 15 runs each side starts 16 times and 15 are counted.
        if (run < 0)
            continue;
        program.firstRowsMs.push_back(ours->firstRowsMs);
        program.residentMb.push_back(ours->residentMb);
        bare.firstRowsMs.push_back(reference->firstRowsMs);
        bare.residentMb.push_back(reference->residentMb);
        err << "  run " << run + 1 << ": program " << ours->firstRowsMs << " ms " << ours->residentMb << " MB, bare "
            << reference->firstRowsMs << " ms " << reference->residentMb << " MB\n";
        // QTextStream buffers its text; the flush shows each run's line as soon as it is done.
        err.flush();
    }
    xcb_disconnect(connection);

    QTextStream out(stdout);
    // Each ratio is taken between two medians, not as the median of the ratios of single runs.
    const double rowsOurs = median(program.firstRowsMs), rowsBare = median(bare.firstRowsMs);
    const double rssOurs = median(program.residentMb), rssBare = median(bare.residentMb);
    out << QStringLiteral("Start-up on the demo database (SQLite), medians of %1 alternating starts, seen from outside\n").arg(runs);
    out << QStringLiteral("%1 %2 %3 %4\n").arg(QString(), -26).arg(QStringLiteral("program"), 10).arg(QStringLiteral("bare window"), 12).arg(QStringLiteral("ratio"), 7);
    // The ratio is 6 wide and the "x" follows it, which together fill the heading's 7 columns. 300
    // ms against 200 ms shows as 1.50x.
    out << QStringLiteral("%1 %2 %3 %4").arg(QStringLiteral("first rows painted (ms)"), -26).arg(rowsOurs, 10, 'f', 1).arg(rowsBare, 12, 'f', 1).arg(rowsOurs / rowsBare, 6, 'f', 2) << "x\n";
    out << QStringLiteral("%1 %2 %3 %4").arg(QStringLiteral("RSS at first rows (MB)"), -26).arg(rssOurs, 10, 'f', 1).arg(rssBare, 12, 'f', 1).arg(rssOurs / rssBare, 6, 'f', 2) << "x\n";
    return 0;
}
