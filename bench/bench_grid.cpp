// How the program's grid copes with huge tables: first rows on screen, memory,
// Last, single steps, and creating a table from a large join. Every figure is
// printed beside a reference measured in the same run (the 1-row table, the
// sqlite3 shell, psql) with the ratio and the target it is meant to stay
// within. Nothing here fails on a time: it only measures and prints.
//
// The parent process runs each measurement in a fresh child process (this
// same program, re-executed with --child), so that one case's memory and
// caches inside the process never reach the next. The OS file cache is left
// warm on purpose.
//
// What a grid case measures, in one child process per run:
//  - first rows: from the start of the window's construction (which opens
//    Query1) to the end of the first paint of DBGrid1's viewport that shows
//    rows (watched by an event filter from outside);
//  - VmRSS after that paint, after Last and after stepping around (Prior and
//    Next x1000 at the end, the scroll bar to ten places);
//  - Last: the navigator's Last button, the click alone and with the events it
//    leaves (the repaint); beside it the shell's own select count(*);
//  - single Next and Prior steps through the navigator near the start and
//    near the end (medians and the slowest step).
// A create+fill run presses the create command (btntblcreateClick) with a
// new name and times it until Query1 has opened the new table, before the
// information box; beside it the shell runs the same two statements.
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
#include "CaseResult.h"
#include "FillResult.h"
#include "FillRows.h"
#include "GridCaseRows.h"
#include "GridKeys.h"
#include "PeerRows.h"
#include "ReportTable.h"
#include "Statistics.h"
#include "TApplication.h"
#include "TDBGrid.h"
#include "TDBGridModel.h"
#include "TDBNavigator.h"
#include "TEdit.h"
#include "TQuery.h"
#include "TableStatements.h"
#include "Unit1.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSysInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace {

// ---------------------------------------------------------------- helpers

double msSince(const QElapsedTimer &clock, qint64 startNs)
{
    return double(clock.nsecsElapsed() - startNs) / 1e6;
}

// Resident memory of this process in kB (VmRSS of /proc/self/status).
qint64 residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray text = status.readAll();
    for (const QByteArray &line : text.split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Delivers what a move asked for: its paint, and what the view does right
// after it (zero-time timers), so that this counts to the move and not to the
// next one measured.
void settle()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
}

void emitValue(const char *key, double value)
{
    std::printf("%s=%.6f\n", key, value);
    std::fflush(stdout);
}

void emitText(const char *key, const QString &value)
{
    QString oneLine = value;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::printf("%s=%s\n", key, oneLine.toUtf8().constData());
    std::fflush(stdout);
}

// Runs the event loop until `done` holds or `timeoutMs` passed; whether it held.
bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// ---------------------------------------------------------------- child side

// Watches the paints of the grid's viewport from outside: the paint event is
// passed on first, so the time taken is when the rows are painted.
class PaintProbe : public QObject
{
public:
    PaintProbe(TDBGrid *grid, const QElapsedTimer &clock)
        : m_grid(grid)
        , m_clock(clock)
    {
        m_grid->view()->viewport()->installEventFilter(this);
    }

    int paints = 0;
    qint64 firstRowsPaintNs = -1; // end of the first paint that showed rows

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || m_inside || watched != m_grid->view()->viewport())
            return false;
        m_inside = true;
        QCoreApplication::sendEvent(watched, event); // the grid's own painting
        m_inside = false;
        ++paints;
        if (firstRowsPaintNs < 0 && m_grid->model()->rowCount() > 0)
            firstRowsPaintNs = m_clock.nsecsElapsed();
        return true;
    }

private:
    TDBGrid *m_grid;
    const QElapsedTimer &m_clock;
    bool m_inside = false;
};

// Answers every modal box or dialog: OK for a message box, Cancel for any
// other dialog (a login prompt). Records when the first message box showed.
class BoxAnswerer : public QObject
{
public:
    explicit BoxAnswerer(const QElapsedTimer &clock)
        : m_clock(clock)
    {
    }

    qint64 firstBoxNs = -1;
    QStringList texts;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (!dialog || m_answered.contains(dialog))
            return false;
        m_answered << dialog;
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            if (firstBoxNs < 0)
                firstBoxNs = m_clock.nsecsElapsed();
            texts << box->text();
            QTimer::singleShot(0, box, [box] {
                if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                    ok->click();
                else
                    box->reject();
            });
        } else {
            texts << QStringLiteral("dialog %1").arg(dialog->windowTitle());
            QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
        }
        return false;
    }

private:
    const QElapsedTimer &m_clock;
    QList<QDialog *> m_answered;
};

struct StepTimes
{
    std::vector<double> call; // the click alone: dataset, grid window
    std::vector<double> withEvents; // the click and the events it left (repaint)
    int skipped = 0;
};

StepTimes stepMany(QToolButton *button, int count, const QElapsedTimer &clock)
{
    StepTimes times;
    for (int i = 0; i < count; ++i) {
        if (!button->isEnabled()) {
            ++times.skipped;
            continue;
        }
        const qint64 start = clock.nsecsElapsed();
        button->click();
        times.call.push_back(msSince(clock, start));
        settle();
        times.withEvents.push_back(msSince(clock, start));
    }
    return times;
}

void emitSteps(const char *prefix, const StepTimes &times)
{
    const QByteArray p(prefix);
    emitValue((p + "_median_ms").constData(), Statistics::median(times.call));
    emitValue((p + "_max_ms").constData(), Statistics::maximum(times.call));
    emitValue((p + "_events_median_ms").constData(), Statistics::median(times.withEvents));
    emitValue((p + "_count").constData(), double(times.call.size()));
}

struct ShownForm
{
    Tfrmtblcreate *form = nullptr;
    PaintProbe *probe = nullptr;
};

// Creates and shows the window, timing from the start of its construction
// (which opens Query1) to the end of the grid's first paint with rows.
std::optional<ShownForm> showForm(const QElapsedTimer &clock, bool report)
{
    const qint64 start = clock.nsecsElapsed();
    ShownForm shown;
    try {
        shown.form = new Tfrmtblcreate;
    } catch (const std::exception &error) {
        emitText("error", QStringLiteral("creating the window: ") + TApplication::MessageOf(error));
        return std::nullopt;
    }
    const double constructed = msSince(clock, start);
    shown.probe = new PaintProbe(shown.form->DBGrid1, clock);
    shown.form->show();
    if (!spinUntil([&] { return shown.probe->firstRowsPaintNs >= 0; }, 120000)) {
        emitText("error", QStringLiteral("the grid never painted rows"));
        return std::nullopt;
    }
    if (report) {
        emitValue("construct_ms", constructed);
        emitValue("first_rows_ms", double(shown.probe->firstRowsPaintNs - start) / 1e6);
    }
    return shown;
}

int childGrid(const QElapsedTimer &clock, BoxAnswerer &boxes, int steps, int startSteps, bool firstOnly)
{
    emitValue("rss_start_kb", double(residentKb()));
    const std::optional<ShownForm> shown = showForm(clock, true);
    if (!shown)
        return 1;
    if (firstOnly) {
        delete shown->form;
        return boxes.texts.isEmpty() ? 0 : 1;
    }
    Tfrmtblcreate *form = shown->form;
    TQuery *query = form->Query1;
    TDBGrid *grid = form->DBGrid1;
    TDBNavigator *navigator = form->DBNavigator1;
    emitValue("rss_first_kb", double(residentKb()));
    emitValue("rows_first_window", grid->model()->rowCount());

    // Single steps near the start.
    emitSteps("next_start", stepMany(navigator->button(TDBNavigator::nbNext), startSteps, clock));
    emitSteps("prior_start", stepMany(navigator->button(TDBNavigator::nbPrior), startSteps, clock));

    // Last, through the navigator as a user presses it.
    QToolButton *last = navigator->button(TDBNavigator::nbLast);
    if (last->isEnabled()) {
        const qint64 start = clock.nsecsElapsed();
        last->click();
        emitValue("last_ms", msSince(clock, start));
        settle();
        emitValue("last_events_ms", msSince(clock, start));
    } else { // a result without a second row: already at the end
        emitValue("last_ms", 0);
        emitValue("last_events_ms", 0);
    }
    emitValue("rows", double(query->KnownRowCount()));
    emitValue("recno_after_last", double(query->RecNo()));
    emitValue("rss_last_kb", double(residentKb()));

    // Stepping around the end, then the scroll bar to ten places.
    emitSteps("prior_end", stepMany(navigator->button(TDBNavigator::nbPrior), steps, clock));
    emitSteps("next_end", stepMany(navigator->button(TDBNavigator::nbNext), steps, clock));
    QScrollBar *bar = grid->verticalScrollBar();
    std::vector<double> scrolls;
    const int top = bar->maximum();
    for (int i = 0; i < 10; ++i) {
        const int value = int(qint64(top) * i / 9);
        const qint64 start = clock.nsecsElapsed();
        bar->setValue(value);
        settle();
        scrolls.push_back(msSince(clock, start));
    }
    emitValue("scroll_median_ms", Statistics::median(scrolls));
    emitValue("scroll_max_ms", Statistics::maximum(scrolls));
    // The same jumps again (the positions are known now), against First.
    std::vector<double> jumps;
    for (int i = GridKeys::JumpPlaces; i >= 1; --i) {
        const int value = int(qint64(top) * (2 * i - 1) / (2 * GridKeys::JumpPlaces));
        const qint64 start = clock.nsecsElapsed();
        bar->setValue(value);
        settle();
        jumps.push_back(msSince(clock, start));
    }
    emitValue("jump_max_ms", Statistics::maximum(jumps));
    emitValue("jump_median_ms", Statistics::median(jumps));
    for (size_t place = 0; place < jumps.size(); ++place)
        emitValue(GridKeys::jumpAtPlace(int(place)).constData(), jumps[place]);
    // First, from a far place with the current row off screen, as many times
    // as there were jumps, so the reference is a median and not one sample.
    std::vector<double> firsts;
    for (int i = 1; i <= 9; ++i) {
        navigator->button(TDBNavigator::nbNext)->click();
        bar->setValue(int(qint64(top) * (4 * i - 1) / 36));
        settle();
        const qint64 start = clock.nsecsElapsed();
        navigator->button(TDBNavigator::nbFirst)->click();
        settle();
        firsts.push_back(msSince(clock, start));
    }
    emitValue("first_button_ms", Statistics::median(firsts));
    emitValue("first_button_max_ms", Statistics::maximum(firsts));
    emitValue("scroll_range", top);
    emitValue("rss_steps_kb", double(residentKb()));
    emitValue("paints", shown->probe->paints);
    emitValue("boxes", boxes.texts.size());
    if (!boxes.texts.isEmpty())
        emitText("error", QStringLiteral("unexpected box: ") + boxes.texts.join(QStringLiteral(" | ")));
    delete form;
    return boxes.texts.isEmpty() ? 0 : 1;
}

int childFill(const QElapsedTimer &clock, BoxAnswerer &boxes, const QString &table)
{
    const std::optional<ShownForm> shown = showForm(clock, false);
    if (!shown)
        return 1;
    Tfrmtblcreate *form = shown->form;
    qint64 start = -1;
    qint64 openedNs = -1;
    QObject::connect(form->Query1, &TQuery::activeChanged, form, [&](bool active) {
        if (active && start >= 0 && openedNs < 0)
            openedNs = clock.nsecsElapsed();
    });
    form->Edit1->setText(table);
    boxes.firstBoxNs = -1;
    boxes.texts.clear();
    start = clock.nsecsElapsed();
    form->btntblcreateClick(nullptr);
    const double returned = msSince(clock, start);
    if (openedNs < 0) {
        emitText("error", QStringLiteral("the new table was not opened: ") + boxes.texts.join(QStringLiteral(" | ")));
        return 1;
    }
    emitValue("fill_ms", double(openedNs - start) / 1e6);
    if (boxes.firstBoxNs >= 0)
        emitValue("fill_box_ms", double(boxes.firstBoxNs - start) / 1e6);
    emitValue("fill_return_ms", returned);
    emitText("box", boxes.texts.join(QStringLiteral(" | ")));
    form->Query1->Last(); // untimed: how many rows the new table got
    emitValue("fill_rows", double(form->Query1->KnownRowCount()));
    delete form;
    return 0;
}

int runChild(int argc, char **argv)
{
    QString mode, config, table;
    int steps = 1000;
    int startSteps = 200;
    bool firstOnly = false;
    for (int i = 2; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QString next = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (arg == QLatin1String("--config")) { config = next; ++i; }
        else if (arg == QLatin1String("--table")) { table = next; ++i; }
        else if (arg == QLatin1String("--steps")) { steps = next.toInt(); ++i; }
        else if (arg == QLatin1String("--start-steps")) { startSteps = next.toInt(); ++i; }
        else if (arg == QLatin1String("--first-only")) firstOnly = true;
        else if (mode.isEmpty()) mode = arg;
    }
    int qtArgc = 1;
    TApplication app(qtArgc, argv);
    app.Initialize();
    AliasConfig::setConfigFileOverride(config);
    QElapsedTimer clock;
    clock.start();
    BoxAnswerer boxes(clock);
    app.installEventFilter(&boxes);
    if (mode == QLatin1String("grid"))
        return childGrid(clock, boxes, steps, startSteps, firstOnly);
    if (mode == QLatin1String("fill"))
        return childFill(clock, boxes, table);
    std::fprintf(stderr, "unknown child mode\n");
    return 2;
}

// ---------------------------------------------------------------- parent side

using Values = std::map<QString, double>;

struct ChildResult
{
    bool ok = false;
    Values values;
    QString error;
    QString out; // everything printed on standard output
};

// The machine's load (/proc/loadavg): other work on it shows up in the figures.
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

QString g_self;
int g_steps = 1000;
int g_childTimeoutMs = 900000;

ChildResult runProcess(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    ChildResult result;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForStarted(30000)) {
        result.error = QStringLiteral("could not start %1").arg(program);
        return result;
    }
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(g_childTimeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        result.error = QStringLiteral("%1 did not finish in %2 s").arg(program, QString::number(g_childTimeoutMs / 1000));
        return result;
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError()).trimmed();
    QStringList texts;
    for (const QString &line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            texts << line;
            continue;
        }
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        bool number = false;
        const double v = value.toDouble(&number);
        if (key == QLatin1String("error"))
            result.error = value;
        else if (number)
            result.values[key] = v;
    }
    result.values[QStringLiteral("_lines")] = texts.size();
    result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 && result.error.isEmpty();
    if (!result.ok && result.error.isEmpty())
        result.error = QStringLiteral("exit %1: %2").arg(process.exitCode()).arg(err.right(300));
    result.out = out;
    return result;
}

ChildResult runChildProcess(const QStringList &args)
{
    return runProcess(g_self, args);
}

QString writeSqliteConfig(const QDir &work, const QString &name, const QString &database)
{
    const QString path = work.filePath(name + QStringLiteral(".ini"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    QTextStream(&file) << "[haksa]\ndriver=sqlite\ndatabase=" << QFileInfo(database).absoluteFilePath() << "\n";
    return path;
}

struct PgServer
{
    QString host, port, user;
    bool valid() const { return !host.isEmpty(); }
};

QString writePgConfig(const QDir &work, const QString &name, const PgServer &pg, const QString &database)
{
    const QString path = work.filePath(name + QStringLiteral(".ini"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    QTextStream(&file) << "[haksa]\ndriver=postgresql\nhost=" << pg.host << "\nport=" << pg.port << "\nuser=" << pg.user
                       << "\ndatabase=" << database << "\n";
    return path;
}

// The sqlite3 shell's own timing (.timer on) of each statement, added up; -1 on failure.
double sqliteShellMs(const QString &sqlite3, const QString &database, const QString &statements, QString *error)
{
    const QByteArray input = (QStringLiteral(".bail on\n.timer on\n") + statements).toUtf8();
    ChildResult r = runProcess(sqlite3, {QStringLiteral("-batch"), database}, input);
    if (!r.ok) {
        if (error)
            *error = r.error;
        return -1;
    }
    static const QRegularExpression runTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    double total = 0;
    int found = 0;
    for (auto it = runTime.globalMatch(r.out); it.hasNext();) {
        total += it.next().captured(1).toDouble() * 1000;
        ++found;
    }
    return found ? total : -1;
}

// psql's own timing (\timing on) of each statement, added up; -1 on failure.
double psqlMs(const QString &psql, const PgServer &pg, const QString &database, const QString &statements, QString *error)
{
    const QByteArray input = (QStringLiteral("\\set ON_ERROR_STOP 1\n\\timing on\n") + statements).toUtf8();
    ChildResult r = runProcess(psql, {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), pg.host,
                                      QStringLiteral("-p"), pg.port, QStringLiteral("-U"), pg.user,
                                      QStringLiteral("-d"), database},
                               input);
    if (!r.ok) {
        if (error)
            *error = r.error;
        return -1;
    }
    static const QRegularExpression time(QStringLiteral("Time: ([0-9.]+) ms"));
    double total = 0;
    int found = 0;
    for (auto it = time.globalMatch(r.out); it.hasNext();) {
        total += it.next().captured(1).toDouble();
        ++found;
    }
    return found ? total : -1;
}

QString fillStatements(const QString &table)
{
    return TableStatements::createTable(table).join(QLatin1Char('\n')) + QStringLiteral(";\n")
        + TableStatements::fillTable(table).join(QLatin1Char('\n')) + QStringLiteral(";\n");
}

void progress(const QString &text)
{
    std::fprintf(stderr, "[bench] %s\n", text.toUtf8().constData());
    std::fflush(stderr);
}

// A grid case: where it reads from, and what its runs gave.
struct GridCase
{
    CaseResult result;
    QString config;
    std::function<double(QString *)> countReference;
};

QStringList gridChildArgs(const QString &config, int steps, int startSteps)
{
    return {QStringLiteral("--child"), QStringLiteral("grid"), QStringLiteral("--config"), config,
            QStringLiteral("--steps"), QString::number(steps), QStringLiteral("--start-steps"), QString::number(startSteps)};
}

void runGridOnce(GridCase &gridCase, int run, int runs, int steps, int startSteps)
{
    CaseResult &result = gridCase.result;
    progress(QStringLiteral("%1 %2: grid run %3 of %4").arg(result.engine, result.label, QString::number(run + 1), QString::number(runs)));
    const ChildResult r = runChildProcess(gridChildArgs(gridCase.config, steps, startSteps));
    if (!r.ok) {
        result.errors << r.error;
        return;
    }
    ++result.runs;
    for (const QString &key : GridKeys::kept()) {
        const auto it = r.values.find(key);
        if (it != r.values.end())
            result.seriesByKey[key].add(it->second);
    }
    result.rows = r.values.count(QStringLiteral("rows")) ? r.values.at(QStringLiteral("rows")) : -1;
}

// Only the first rows (and the memory then): cheap, so run more often.
void runFirstRowsOnce(GridCase &gridCase, int run, int runs)
{
    CaseResult &result = gridCase.result;
    progress(QStringLiteral("%1 %2: first rows run %3 of %4").arg(result.engine, result.label, QString::number(run + 1), QString::number(runs)));
    QStringList args = gridChildArgs(gridCase.config, 1, 1);
    args << QStringLiteral("--first-only");
    const ChildResult r = runChildProcess(args);
    if (!r.ok) {
        result.errors << r.error;
        return;
    }
    ++result.firstRuns;
    for (const char *key : {"construct_ms", "first_rows_ms"})
        result.seriesByKey[QString::fromLatin1(key)].add(r.values.at(QString::fromLatin1(key)));
}

// The shell's count(*): one warm-up, then as many timed runs as the grid had.
void runCountReference(GridCase &gridCase, int runs)
{
    CaseResult &result = gridCase.result;
    progress(QStringLiteral("%1 %2: count(*) in the shell").arg(result.engine, result.label));
    QString error;
    gridCase.countReference(&error);
    for (int run = 0; run < runs; ++run)
        result.countReference.add(gridCase.countReference(&error));
    if (result.countReference.empty() && !error.isEmpty())
        result.errors << QStringLiteral("count(*) reference: ") + error.left(200);
}

QStringList splitLabel(const QString &text, QString *label)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    *label = eq > 0 ? text.left(eq) : QString();
    return {eq > 0 ? text.mid(eq + 1) : text};
}

int runParent(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();

    struct Target { QString label, where; };
    std::optional<Target> sqliteRef, pgRef;
    std::vector<Target> sqliteCases, pgCases;
    QString fillDb, pgFill, peerRows, workBase = QDir::tempPath();
    QString sqlite3 = QStringLiteral("sqlite3"), psql = QStringLiteral("psql"), pgCtl;
    PgServer pg;
    int runs = 3, firstRuns = 12, fillRuns = 1, steps = 1000, startSteps = 200;
    QString fillLabel, pgFillLabel;

    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        const QString next = i + 1 < args.size() ? args[i + 1] : QString();
        auto labelled = [&]() {
            QString label;
            const QString where = splitLabel(next, &label).value(0);
            ++i;
            return Target{label.isEmpty() ? QFileInfo(where).baseName() : label, where};
        };
        if (a == QLatin1String("--sqlite-ref")) sqliteRef = labelled();
        else if (a == QLatin1String("--sqlite")) sqliteCases.push_back(labelled());
        else if (a == QLatin1String("--fill-db")) { const Target t = labelled(); fillDb = t.where; fillLabel = t.label; }
        else if (a == QLatin1String("--pg-ref")) pgRef = labelled();
        else if (a == QLatin1String("--pg")) pgCases.push_back(labelled());
        else if (a == QLatin1String("--pg-fill")) { const Target t = labelled(); pgFill = t.where; pgFillLabel = t.label; }
        else if (a == QLatin1String("--pg-host")) { pg.host = next; ++i; }
        else if (a == QLatin1String("--pg-port")) { pg.port = next; ++i; }
        else if (a == QLatin1String("--pg-user")) { pg.user = next; ++i; }
        else if (a == QLatin1String("--runs")) { runs = std::max(1, next.toInt()); ++i; }
        else if (a == QLatin1String("--first-runs")) { firstRuns = std::max(0, next.toInt()); ++i; }
        else if (a == QLatin1String("--fill-runs")) { fillRuns = std::max(0, next.toInt()); ++i; }
        else if (a == QLatin1String("--steps")) { steps = g_steps = std::max(1, next.toInt()); ++i; }
        else if (a == QLatin1String("--start-steps")) { startSteps = std::max(1, next.toInt()); ++i; }
        else if (a == QLatin1String("--work")) { workBase = next; ++i; }
        else if (a == QLatin1String("--sqlite3")) { sqlite3 = next; ++i; }
        else if (a == QLatin1String("--psql")) { psql = next; ++i; }
        else if (a == QLatin1String("--pg-ctl")) { pgCtl = next; ++i; }
        else if (a == QLatin1String("--peer-rows")) { peerRows = next; ++i; }
        else {
            std::fprintf(stderr, "bench_grid: unknown argument %s (see the top of bench/bench_grid.cpp)\n",
                         a.toLocal8Bit().constData());
            return 2;
        }
    }
    if (!sqliteRef && !pgRef) {
        std::fprintf(stderr, "bench_grid: give at least --sqlite-ref LABEL=PATH or --pg-ref LABEL=DB\n");
        return 2;
    }

    QTemporaryDir workDir(QDir(workBase).filePath(QStringLiteral("tblcreate-bench-XXXXXX")));
    if (!workDir.isValid()) {
        std::fprintf(stderr, "bench_grid: cannot make a work folder under %s\n", workBase.toLocal8Bit().constData());
        return 1;
    }
    const QDir work(workDir.path());
    QElapsedTimer wall;
    wall.start();
    const QString loadBefore = loadAverage();

    std::vector<GridCase> cases;
    std::vector<FillResult> fills;

    // The 1-row reference of each engine first, then its large tables.
    if (sqliteRef) {
        std::vector<Target> all{*sqliteRef};
        all.insert(all.end(), sqliteCases.begin(), sqliteCases.end());
        for (size_t i = 0; i < all.size(); ++i) {
            const Target t = all[i];
            GridCase c;
            c.result.engine = QStringLiteral("SQLite");
            c.result.label = t.label;
            c.result.reference = i == 0;
            c.config = writeSqliteConfig(work, QStringLiteral("sqlite-") + t.label, t.where);
            c.countReference = [sqlite3, t](QString *e) {
                return sqliteShellMs(sqlite3, t.where, QStringLiteral("select count(*) from student;\n"), e);
            };
            cases.push_back(c);
        }
    }
    if (pgRef && pg.valid()) {
        std::vector<Target> all{*pgRef};
        all.insert(all.end(), pgCases.begin(), pgCases.end());
        for (size_t i = 0; i < all.size(); ++i) {
            const Target t = all[i];
            GridCase c;
            c.result.engine = QStringLiteral("PostgreSQL");
            c.result.label = t.label;
            c.result.reference = i == 0;
            c.config = writePgConfig(work, QStringLiteral("pg-") + t.label, pg, t.where);
            c.countReference = [psql, pg, t](QString *e) {
                return psqlMs(psql, pg, t.where, QStringLiteral("select count(*) from student;\n"), e);
            };
            cases.push_back(c);
        }
    }

    // One discarded run per engine first, so that loading the program and
    // its libraries from disk is not charged to whichever case comes first.
    for (GridCase &c : cases) {
        if (!c.result.reference)
            continue;
        progress(QStringLiteral("%1: warm-up run (discarded)").arg(c.result.engine));
        runChildProcess(gridChildArgs(c.config, 10, 10));
    }
    // The runs of the cases take turns, so that a drift of the machine spreads over all of them.
    for (int run = 0; run < runs; ++run)
        for (GridCase &c : cases)
            runGridOnce(c, run, runs, steps, startSteps);
    for (int run = 0; run < firstRuns; ++run)
        for (GridCase &c : cases)
            runFirstRowsOnce(c, run, firstRuns);
    for (GridCase &c : cases)
        runCountReference(c, runs);

    // Creating and filling a table from the join: the program and the shell
    // each on a fresh copy of the same file (SQLite) or into a new table of
    // the same database (PostgreSQL). They take turns, and the one that goes
    // first alternates from run to run, so that neither always pays for the
    // other's writes still on their way to the disk.
    auto addProgramFill = [](FillResult &f, const ChildResult &r) {
        if (!r.ok) {
            f.errors << r.error;
            return;
        }
        f.program.add(r.values.at(QStringLiteral("fill_ms")));
        if (r.values.count(QStringLiteral("fill_box_ms")))
            f.programBox.add(r.values.at(QStringLiteral("fill_box_ms")));
        if (r.values.count(QStringLiteral("fill_rows")))
            f.rows = r.values.at(QStringLiteral("fill_rows"));
    };
    if (!fillDb.isEmpty() && fillRuns > 0) {
        FillResult f;
        f.engine = QStringLiteral("SQLite");
        f.label = fillLabel;
        const QString copy = work.filePath(QStringLiteral("fill-copy.db"));
        auto removeCopy = [&] {
            for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(copy + suffix);
        };
        // A fresh copy, written through to the disk before anything is timed.
        auto freshCopy = [&] {
            removeCopy();
            if (!QFile::copy(fillDb, copy)) {
                f.errors << QStringLiteral("cannot copy %1 to %2").arg(fillDb, copy);
                return false;
            }
            QFile file(copy);
            if (file.open(QIODevice::ReadWrite))
                ::fsync(file.handle());
            return true;
        };
        const QString config = writeSqliteConfig(work, QStringLiteral("fill"), copy);
        for (int run = 0; run < fillRuns; ++run) {
            for (int turn = 0; turn < 2; ++turn) {
                const bool programTurn = (turn == 0) == (run % 2 == 0);
                progress(QStringLiteral("SQLite create+fill run %1 of %2: %3")
                             .arg(run + 1)
                             .arg(fillRuns)
                             .arg(programTurn ? QStringLiteral("the program") : QStringLiteral("the sqlite3 shell")));
                if (!freshCopy())
                    break;
                if (programTurn) {
                    addProgramFill(f, runChildProcess({QStringLiteral("--child"), QStringLiteral("fill"),
                                                       QStringLiteral("--config"), config, QStringLiteral("--table"),
                                                       QStringLiteral("bench_fill")}));
                } else {
                    QString error;
                    const double ms = sqliteShellMs(sqlite3, copy, fillStatements(QStringLiteral("bench_fill")), &error);
                    if (ms < 0)
                        f.errors << QStringLiteral("sqlite3: ") + error.left(200);
                    f.shell.add(ms);
                }
            }
        }
        removeCopy();
        fills.push_back(f);
    }
    if (!pgFill.isEmpty() && pg.valid() && fillRuns > 0) {
        FillResult f;
        f.engine = QStringLiteral("PostgreSQL");
        f.label = pgFillLabel;
        const QString config = writePgConfig(work, QStringLiteral("pg-fill"), pg, pgFill);
        for (int run = 0; run < fillRuns; ++run) {
            for (int turn = 0; turn < 2; ++turn) {
                const bool programTurn = (turn == 0) == (run % 2 == 0);
                const QString table = QStringLiteral("bench_fill_%1_%2")
                                          .arg(programTurn ? QStringLiteral("program") : QStringLiteral("shell"))
                                          .arg(run + 1);
                progress(QStringLiteral("PostgreSQL create+fill run %1 of %2: %3")
                             .arg(run + 1)
                             .arg(fillRuns)
                             .arg(programTurn ? QStringLiteral("the program") : QStringLiteral("psql")));
                // A restart ends with a checkpoint: the turn starts with no
                // earlier writes pending (the OS file cache stays warm).
                if (!pgCtl.isEmpty()) {
                    const ChildResult restarted = runProcess(pgCtl, {QStringLiteral("restart")});
                    if (!restarted.ok)
                        f.errors << QStringLiteral("server restart: ") + restarted.error.left(200);
                }
                if (programTurn) {
                    addProgramFill(f, runChildProcess({QStringLiteral("--child"), QStringLiteral("fill"),
                                                       QStringLiteral("--config"), config, QStringLiteral("--table"),
                                                       table}));
                } else {
                    QString error;
                    const double ms = psqlMs(psql, pg, pgFill, fillStatements(table), &error);
                    if (ms < 0)
                        f.errors << QStringLiteral("psql: ") + error.left(200);
                    f.shell.add(ms);
                }
                psqlMs(psql, pg, pgFill, QStringLiteral("DROP TABLE IF EXISTS \"%1\";\n").arg(table), nullptr);
            }
        }
        fills.push_back(f);
    }

    // The table.
    std::printf("\nGrid benchmark — %s — Qt %s, %s, %d cores; %d run(s) per grid case (median), %d create+fill run(s); "
                "%d single steps each way at the start, %d at the end; first rows also from %d short runs; QT_QPA_PLATFORM=%s\n",
                QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8().constData(), qVersion(),
                QSysInfo::prettyProductName().toUtf8().constData(), QThread::idealThreadCount(), runs, fillRuns,
                startSteps, steps, firstRuns,
                qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8().constData());
    std::printf("Times are wall clock in a fresh process per run, warm OS file cache. 'met' only compares with the "
                "target; nothing fails on it.\nLoad average (1, 5, 15 min) before: %s; after: %s.\n\n",
                loadBefore.toUtf8().constData(), loadAverage().toUtf8().constData());
    ReportTable table;
    const CaseResult *sqliteReference = nullptr;
    const CaseResult *pgReference = nullptr;
    for (const GridCase &gc : cases) {
        const CaseResult &c = gc.result;
        if (c.reference && c.engine == QLatin1String("SQLite"))
            sqliteReference = &c;
        if (c.reference && c.engine == QLatin1String("PostgreSQL"))
            pgReference = &c;
    }
    for (const GridCase &gc : cases) {
        const CaseResult &c = gc.result;
        const CaseResult *ref = c.engine == QLatin1String("SQLite") ? sqliteReference : pgReference;
        GridCaseRows(table, c, c.reference ? nullptr : ref, g_steps).add();
    }
    for (const FillResult &f : fills)
        addFillRows(table, f);
    const QStringList peerNotes = peerRows.isEmpty() ? QStringList() : addPeerRows(table, peerRows);
    table.print();
    std::printf("\nFirst rows end with the first paint of DBGrid1's viewport that shows rows (an event filter from "
                "outside). Steps are the navigator's buttons; 'with repaint' adds the events the step leaves. "
                "Create+fill ends when Query1 has opened the new table, before the information box.\n");
    for (const QString &note : peerNotes)
        std::printf("\n%s\n", note.toUtf8().constData());
    std::printf("\nBenchmark wall time: %.1f s\n", double(wall.elapsed()) / 1000);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    return runParent(argc, argv);
}
