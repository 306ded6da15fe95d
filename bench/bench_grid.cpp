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
#include "BenchOptions.h"
#include "BenchReport.h"
#include "FillRuns.h"
#include "GridKeys.h"
#include "GridRuns.h"
#include "ReferenceShells.h"
#include "Statistics.h"
#include "TApplication.h"
#include "TDBGrid.h"
#include "TDBGridModel.h"
#include "TDBNavigator.h"
#include "TEdit.h"
#include "TQuery.h"
#include "Unit1.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>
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
