/*
 * Runs the create and fill on SQLite and then on PostgreSQL, and collects the times of the program
 * and of the shell in one result for each engine. Each run has two turns, one for the program in a
 * child process and one for the shell. A turn starts from a prepared state: a new copy of the
 * file, or a restarted server if a restart command is given. Failures are gathered as texts in the
 * result, and the next run still goes ahead.
 */
#include "FillRuns.h"

#include "AliasFile.h"
#include "BenchOptions.h"
#include "ChildResult.h"
#include "Progress.h"
#include "ReferenceShells.h"

#include <QFile>

#include <unistd.h>

FillRuns::FillRuns(const BenchOptions &options, const QDir &work, const ReferenceShells &shells)
    : m_options(options)
    , m_work(work)
    , m_shells(shells)
    , m_sqliteCopy(work.filePath(QStringLiteral("fill-copy.db")))
{
}

std::vector<FillResult> FillRuns::run()
{
    std::vector<FillResult> fills;
    if (m_options.fillRuns <= 0)
        return fills;
    // An engine without a source gets no result at all, which is different from a failed one.
    if (!m_options.sqliteFill.where.isEmpty())
        fills.push_back(runSqlite());
    if (!m_options.pgFill.where.isEmpty() && m_options.pg.valid())
        fills.push_back(runPostgresql());
    return fills;
}

FillResult FillRuns::runSqlite()
{
    FillResult fill;
    fill.engine = EngineName::SQLite;
    fill.label = m_options.sqliteFill.label;
    // Written once, before any copy exists: it is given the path of the copy, and each turn puts a
    // new file at that same path.
    const QString config = AliasFile::writeSqlite(m_work, QStringLiteral("fill"), m_sqliteCopy);
    // One name serves all turns, because each starts from a new copy, without the table an earlier
    // turn made.
    const QString table = QStringLiteral("bench_fill");
    for (int run = 0; run < m_options.fillRuns; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool programTurn = isProgramTurn(run, turn);
            progress(QStringLiteral("SQLite create+fill run %1 of %2: %3")
                         .arg(QString::number(run + 1), QString::number(m_options.fillRuns),
                              programTurn ? QStringLiteral("the program") : QStringLiteral("the sqlite3 shell")));
            // Ends this run only; the next run tries to copy again.
            if (!freshSqliteCopy(fill))
                break;
            if (programTurn) {
                addProgramRun(fill, ChildResult::runChild(fillChildArguments(config, table)));
            } else {
                QString error;
                const double ms = m_shells.sqliteMs(m_sqliteCopy, ReferenceShells::fillStatements(table), &error);
                if (ms < 0)
                    fill.errors << QStringLiteral("sqlite3: ") + error.left(200);
                fill.shell.add(ms);
            }
        }
    }
    removeSqliteCopy();
    return fill;
}

FillResult FillRuns::runPostgresql()
{
    FillResult fill;
    fill.engine = EngineName::PostgreSQL;
    fill.label = m_options.pgFill.label;
    const QString database = m_options.pgFill.where;
    const QString config = AliasFile::writePostgresql(m_work, QStringLiteral("pg-fill"), m_options.pg, database);
    for (int run = 0; run < m_options.fillRuns; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool programTurn = isProgramTurn(run, turn);
            // All turns share one database, so the name holds both the turn and the run: the
            // second run uses bench_fill_program_2 and bench_fill_shell_2.
            const QString table = QStringLiteral("bench_fill_%1_%2")
                                      .arg(programTurn ? QStringLiteral("program") : QStringLiteral("shell"),
                                           QString::number(run + 1));
            progress(QStringLiteral("PostgreSQL create+fill run %1 of %2: %3")
                         .arg(QString::number(run + 1), QString::number(m_options.fillRuns),
                              programTurn ? QStringLiteral("the program") : QStringLiteral("psql")));
            restartServer(fill);
            if (programTurn) {
                addProgramRun(fill, ChildResult::runChild(fillChildArguments(config, table)));
            } else {
                QString error;
                const double ms = m_shells.psqlMs(database, ReferenceShells::fillStatements(table), &error);
                if (ms < 0)
                    fill.errors << QStringLiteral("psql: ") + error.left(200);
                fill.shell.add(ms);
            }
            // Dropped outside the timed part and after each turn, so that the tables do not pile
            // up in the database from run to run.
            m_shells.psqlMs(database, ReferenceShells::dropStatement(table), nullptr);
        }
    }
    return fill;
}

// A fresh copy, written through to the disk before anything is timed.
bool FillRuns::freshSqliteCopy(FillResult &fill) const
{
    // QFile::copy does not overwrite, so the previous turn's copy has to go first.
    removeSqliteCopy();
    if (!QFile::copy(m_options.sqliteFill.where, m_sqliteCopy)) {
        fill.errors << QStringLiteral("cannot copy %1 to %2").arg(m_options.sqliteFill.where, m_sqliteCopy);
        return false;
    }
    // Opened only to get a handle for fsync; nothing is written here.
    QFile file(m_sqliteCopy);
    if (file.open(QIODevice::ReadWrite))
        ::fsync(file.handle());
    return true;
}

void FillRuns::removeSqliteCopy() const
{
    // The entry without a suffix is the database itself. SQLite's -wal and -shm files go with it,
    // since leftovers of an earlier copy must not be found beside a new one.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(m_sqliteCopy + suffix);
}

// A restart ends with a checkpoint: the turn starts with no earlier writes
// pending (the OS file cache stays warm).
void FillRuns::restartServer(FillResult &fill) const
{
    // Without a restart command the turn runs on the server as it stands.
    if (m_options.pgCtl.isEmpty())
        return;
    const ChildResult restarted = ChildResult::run(m_options.pgCtl, {QStringLiteral("restart")});
    if (!restarted.ok)
        fill.errors << QStringLiteral("server restart: ") + restarted.error.left(200);
}

bool FillRuns::isProgramTurn(int run, int turn)
{
    // Run 0 gives the program turn 0, run 1 gives it turn 1, run 2 turn 0 again. In each run
    // exactly one of the two turns is the program's.
    return (turn == 0) == (run % 2 == 0);
}

QStringList FillRuns::fillChildArguments(const QString &config, const QString &table)
{
    return {QStringLiteral("--child"), QStringLiteral("fill"), QStringLiteral("--config"), config,
            QStringLiteral("--table"), table};
}

void FillRuns::addProgramRun(FillResult &fill, const ChildResult &child)
{
    if (!child.ok) {
        fill.errors << child.error;
        return;
    }
    // A fill child that ended well has printed fill_ms, so at() finds it. The box time is looked
    // up with find() because the child prints it only when a box came up.
    fill.program.add(child.values.at(QStringLiteral("fill_ms")));
    const auto box = child.values.find(QStringLiteral("fill_box_ms"));
    if (box != child.values.end())
        fill.programBox.add(box->second);
    const auto rows = child.values.find(QStringLiteral("fill_rows"));
    // Not a series: the count of the latest good run replaces the one before.
    if (rows != child.values.end())
        fill.rows = rows->second;
}
