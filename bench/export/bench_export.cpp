// Saves a big table the way the grid's 파일로 저장… does (GridExport), each
// run in a fresh process, and prints the time and the memory it took beside
// the sqlite3 shell writing the same rows as CSV (-csv -header), measured in
// the same run:
//
//   bench_export --sqlite SIZE=FILE --work DIR --sqlite3 PATH [--runs N]
//
// The memory is the peak resident size during the save over the size just
// before it (the table open, its first rows read); the bound is 50 MB. A
// child run is `bench_export --child FORMAT OUT`, on the alias its parent
// wrote for FILE; it prints one line of key=value figures.

#include "ExportTable.h"
#include "GridExport.h"
#include "TQuery.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {
// In kB like the figures from /proc: 50 * 1024 = 51200, and a run at exactly 51200 still holds.
constexpr qint64 MemoryBoundKb = 50 * 1024;
// Both the child's query and the sqlite3 shell run this text, so the two times are for the same
// rows.
const QString statement = QStringLiteral("select * From student");

// Reads one figure of this process in kB, or -1 when the file or the field is not there. The field
// is given with its colon: for "VmRSS:   5120 kB" the name is cut off, the rest trimmed to "5120
// kB", and the first word gives 5120.
qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The peak resident size starts again from the present one.
void resetPeak()
{
    // On Linux, writing 5 here sets VmHWM back to the current resident size. Without it the peak
    // would still include whatever the start and the opening of the table had used.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// One measured save in a process of its own. The order matters: open the table, let pending events
// run, reset the peak, read the size before, start the clock, save, stop the clock, and only then
// read the peak. Returns 0 when the save succeeded and 1 when not, which runChild checks.
int child(const QString &format, const QString &out)
{
    TQuery query;
    // The alias that parent() writes to the ini file; DBENGINE_CONFIG leads the child to it.
    query.setDatabaseName(QStringLiteral("haksa"));
    query.SQL().setLines({statement});
    query.Open();
    // Events still waiting after the open are handled here, so their cost falls before the
    // baseline and not into the save.
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
    resetPeak();
    const qint64 beforeKb = statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    ExportTable table;
    table.title = QStringLiteral("student");
    // An index, not a count: 5 records give lastRow 4, and an empty table gives -1.
    table.lastRow = query.RecordCount() - 1;
    for (int column = 0; column < query.FieldCount(); ++column) {
        table.columns << column;
        table.titles << query.FieldNames().at(column);
    }
    // formatOfName works on a file name, so the bare "csv" is made into "x.csv" first. The result
    // is dereferenced at once: the format must be one it knows.
    const GridExport::Format chosen = *GridExport::formatOfName(QStringLiteral("x.") + format);
    const bool saved = GridExport(query, nullptr).save(out, chosen, table);
    const qint64 ms = clock.elapsed();
    // runChild splits this line at spaces and then at "=", so a value must not contain either, and
    // a renamed key must be renamed there too.
    std::printf("saved=%d ms=%lld rows=%lld before_kb=%lld peak_kb=%lld bytes=%lld\n", saved ? 1 : 0, ms,
                table.rows(), beforeKb, statusKb("VmHWM:"), qint64(QFileInfo(out).size()));
    return saved ? 0 : 1;
}

// What one child run reports, with the memory already reduced to the growth during the save.
struct Figures
{
    double ms = 0;
    qint64 overKb = 0;
    qint64 bytes = 0;
    qint64 rows = 0;
};

// Starts this same program as a child, waits for it and turns its output line into Figures. Gives
// nothing when the child could not be waited for or ended with a code other than 0.
std::optional<Figures> runChild(const QString &program, const QString &format, const QString &work)
{
    const QString out = work + QStringLiteral("/bench-export.") + format;
    // A file left from an earlier run goes first, so each save starts without one.
    QFile::remove(out);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBENGINE_CONFIG"), work + QStringLiteral("/bench-export-aliases.ini"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {QStringLiteral("--child"), format, out});
    // -1 waits without a limit; the default of 30 seconds could cut off a long save.
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return std::nullopt;
    Figures figures;
    qint64 before = 0;
    qint64 peak = 0;
    // "peak_kb=100240" becomes the key "peak_kb" and the value 100240. A key without a branch
    // below, such as "saved", is passed over.
    for (const QByteArray &pair : process.readAllStandardOutput().trimmed().split(' ')) {
        const QList<QByteArray> parts = pair.split('=');
        const QByteArray key = parts.value(0);
        const qint64 value = parts.value(1).toLongLong();
        if (key == "ms")
            figures.ms = double(value);
        else if (key == "before_kb")
            before = value;
        else if (key == "peak_kb")
            peak = value;
        else if (key == "bytes")
            figures.bytes = value;
        else if (key == "rows")
            figures.rows = value;
    }
    // With 90000 kB before and a peak of 100240 kB this is 10240 kB, printed later as +10.0 MB.
    figures.overKb = peak - before;
    QFile::remove(out);
    return figures;
}

// Times the shell from its start to its exit, so process start-up is included, while the child's
// own time covers only the save. The output goes straight to a file and not through a pipe to this
// process.
double shellCsvMs(const QString &sqlite3, const QString &file, const QString &work)
{
    const QString out = work + QStringLiteral("/bench-export-shell.csv");
    QProcess shell;
    shell.setStandardOutputFile(out);
    QElapsedTimer clock;
    clock.start();
    shell.start(sqlite3,
                {QStringLiteral("-csv"), QStringLiteral("-header"), QStringLiteral("-readonly"), file, statement});
    shell.waitForFinished(-1);
    const double ms = double(clock.elapsed());
    QFile::remove(out);
    return ms;
}

// The middle value after sorting; with an even count the upper of the two, so {1, 2, 3, 4} gives
// 3. An empty list gives T(), which is 0 for numbers.
template <class T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? T() : values[values.size() / 2];
}

// Writes the alias file, times the shell runs, then runs the children for each format and prints a
// row for each. The alias file must be written and closed before the first child starts. Returns 2
// for missing options and 1 when the alias file cannot be opened or a child fails.
int parent(const QStringList &arguments)
{
    QCommandLineParser parser;
    const auto option = [&parser](const char *name, const char *about, const char *value, const QString &byDefault = {}) {
        parser.addOption({QString::fromLatin1(name), QString::fromLatin1(about), QString::fromLatin1(value), byDefault});
    };
    option("sqlite", "the table's size and SQLite file", "SIZE=FILE");
    option("work", "a folder for the saved files", "DIR");
    option("sqlite3", "the sqlite3 shell", "PATH");
    option("runs", "runs of each case", "N", QStringLiteral("3"));
    parser.process(arguments);
    const QString sizeAndFile = parser.value(QStringLiteral("sqlite"));
    const QString size = sizeAndFile.section(QLatin1Char('='), 0, 0);
    // Everything after the first "=", so a path may contain one itself: "1M=/data/a=b.db" gives
    // the size 1M and the file /data/a=b.db.
    const QString file = sizeAndFile.section(QLatin1Char('='), 1);
    const QString work = parser.value(QStringLiteral("work"));
    // Text that is no number reads as 0 and is raised to 1, so the lists below have at least one
    // entry.
    const int runs = qMax(1, parser.value(QStringLiteral("runs")).toInt());
    if (file.isEmpty() || work.isEmpty() || parser.value(QStringLiteral("sqlite3")).isEmpty()) {
        std::fprintf(stderr, "usage: bench_export --sqlite SIZE=FILE --work DIR --sqlite3 PATH [--runs N]\n");
        return 2;
    }
    QFile aliases(work + QStringLiteral("/bench-export-aliases.ini"));
    if (!aliases.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    aliases.write(QStringLiteral("[haksa]\ndriver = sqlite\ndatabase = \"%1\"\n").arg(file).toUtf8());
    aliases.close();

    std::vector<double> shellRuns;
    for (int run = 0; run < runs; ++run)
        shellRuns.push_back(shellCsvMs(parser.value(QStringLiteral("sqlite3")), file, work));
    const double shellMs = median(shellRuns);

    QTextStream out(stdout);
    out << "\nSaving the grid's table to a file: SQLite, " << size << " students, median of " << runs
        << " runs (each a fresh process)\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
               .arg(QStringLiteral("case"), -26)
               .arg(QStringLiteral("program"), 10)
               .arg(QStringLiteral("sqlite3 -csv"), 13)
               .arg(QStringLiteral("ratio"), 7)
               .arg(QStringLiteral("memory over before"), 19)
               .arg(QStringLiteral("bound"), 14);
    // The format serves three ends: the child's argument, the file's suffix and the row's label.
    for (const QString &format : {QStringLiteral("csv"), QStringLiteral("xlsx")}) {
        std::vector<double> times;
        std::vector<qint64> memory;
        Figures last;
        for (int run = 0; run < runs; ++run) {
            const std::optional<Figures> figures = runChild(QCoreApplication::applicationFilePath(), format, work);
            if (!figures) {
                out << "save to " << format << ": the run failed\n";
                return 1;
            }
            times.push_back(figures->ms);
            memory.push_back(figures->overKb);
            last = *figures;
        }
        // The worst run is held against the bound, not the median: one run above it is enough for
        // MISSED.
        const qint64 overKb = *std::max_element(memory.begin(), memory.end());
        // A negative width aligns to the left, a positive one to the right. Medians of 2400 ms
        // against 1200 ms print as 2.4 s, 1.2 s and 2.0x.
        out << QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                   .arg(QStringLiteral("save %1 rows to .%2").arg(last.rows).arg(format), -26)
                   .arg(QStringLiteral("%1 s").arg(median(times) / 1000, 0, 'f', 1), 10)
                   .arg(QStringLiteral("%1 s").arg(shellMs / 1000, 0, 'f', 1), 13)
                   .arg(QStringLiteral("%1x").arg(median(times) / shellMs, 0, 'f', 1), 7)
                   .arg(QStringLiteral("+%1 MB (most)").arg(double(overKb) / 1024, 0, 'f', 1), 19)
                   .arg(overKb <= MemoryBoundKb ? QStringLiteral("+50 MB: held") : QStringLiteral("+50 MB: MISSED"), 14);
        out << QStringLiteral("%1 the file: %2 MB\n").arg(QString(), -26).arg(double(last.bytes) / 1048576, 0, 'f', 1);
    }
    return 0;
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Looked at before the option parser, which does not know --child and would end the process
    // with an error.
    if (arguments.value(1) == QLatin1String("--child"))
        return child(arguments.value(2), arguments.value(3));
    return parent(arguments);
}
