/*
 * Times SQL statements by handing them to an engine's own client and reading the times it prints.
 * Each of the three timing methods switches its client's timing on, runs it through ChildResult
 * and has the matched times added up in milliseconds. A client that fails, or prints no time,
 * gives -1. The static functions build the SQL that callers pass in.
 */
#include "ReferenceShells.h"

#include "BenchOptions.h"
#include "ChildResult.h"
#include "TableStatements.h"

#include <QRegularExpression>

namespace {

// The times the shell printed, added up and scaled to ms; -1 when it printed none.
double addedUp(const QString &output, const QRegularExpression &time, double toMs)
{
    // Two statements at 0.25 and 0.5 seconds with toMs 1000 give 750. Counting the matches tells a
    // total of zero from no times at all.
    double total = 0;
    int found = 0;
    for (auto match = time.globalMatch(output); match.hasNext();) {
        total += match.next().captured(1).toDouble() * toMs;
        ++found;
    }
    return found ? total : -1;
}

// mariadb's times: "(0.388 sec)", and from a minute on "(1 min 2.345 sec)".
double mariadbAddedUp(const QString &output)
{
    // The minutes are optional; when absent their capture is empty and converts to 0. "(1 min
    // 2.345 sec)" gives 60 + 2.345 seconds, so 62345 ms.
    static const QRegularExpression time(QStringLiteral("\\((?:([0-9]+) min )?([0-9.]+) sec\\)"));
    double total = 0;
    int found = 0;
    for (auto match = time.globalMatch(output); match.hasNext(); ++found) {
        const QRegularExpressionMatch next = match.next();
        total += (next.captured(1).toDouble() * 60 + next.captured(2).toDouble()) * 1000;
    }
    return found ? total : -1;
}

bool succeeded(const ChildResult &shell, QString *error)
{
    // The text is written only on failure, and the pointer may be null.
    if (!shell.ok && error)
        *error = shell.error;
    return shell.ok;
}

double timedOrFailed(const ChildResult &shell, const QRegularExpression &time, double toMs, QString *error)
{
    return succeeded(shell, error) ? addedUp(shell.out, time, toMs) : -1;
}

} // namespace

ReferenceShells::ReferenceShells(const BenchOptions &options)
    : m_sqlite3(options.sqlite3)
    , m_psql(options.psql)
    , m_pg(options.pg)
    , m_mariadbClient(options.mariadbClient)
    , m_mariadb(options.mariadb)
{
}

double ReferenceShells::sqliteMs(const QString &database, const QString &statements, QString *error) const
{
    static const QRegularExpression runTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    // The settings go before the statements so that they cover all of them. With .bail on, sqlite3
    // stops at the first error instead of timing what follows.
    const QByteArray input = (QStringLiteral(".bail on\n.timer on\n") + statements).toUtf8();
    const ChildResult shell = ChildResult::run(m_sqlite3, {QStringLiteral("-batch"), database}, input);
    // sqlite3 prints seconds, hence the factor 1000; psql prints milliseconds and needs 1.
    return timedOrFailed(shell, runTime, 1000, error);
}

double ReferenceShells::psqlMs(const QString &database, const QString &statements, QString *error) const
{
    static const QRegularExpression time(QStringLiteral("Time: ([0-9.]+) ms"));
    const QByteArray input = (QStringLiteral("\\set ON_ERROR_STOP 1\n\\timing on\n") + statements).toUtf8();
    // -X keeps the user's own psqlrc from changing the output that the pattern has to match.
    const ChildResult shell =
        ChildResult::run(m_psql,
                         {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), m_pg.host,
                          QStringLiteral("-p"), m_pg.port, QStringLiteral("-U"), m_pg.user,
                          QStringLiteral("-d"), database},
                         input);
    return timedOrFailed(shell, time, 1, error);
}

// Over TCP to the same host and port as the program's alias; the password
// from the benchmark's option file alone (no system-wide option files).
double ReferenceShells::mariadbMs(const QString &database, const QString &statements, QString *error) const
{
    // The client accepts --defaults-file only as its first option. Batch mode silences the times,
    // and -vvv brings them back.
    const ChildResult shell = ChildResult::run(
        m_mariadbClient,
        {QStringLiteral("--defaults-file=") + m_mariadb.optionFile(), QStringLiteral("--protocol=tcp"),
         QStringLiteral("--host=") + m_mariadb.host, QStringLiteral("--port=") + m_mariadb.port,
         QStringLiteral("--user=") + m_mariadb.user, QStringLiteral("--default-character-set=utf8mb4"),
         QStringLiteral("--batch"), QStringLiteral("-vvv"), QStringLiteral("--database=") + database},
        statements.toUtf8(), m_mariadb.environment());
    return succeeded(shell, error) ? mariadbAddedUp(shell.out) : -1;
}

QString ReferenceShells::countStatement()
{
    return QStringLiteral("select count(*) from student;\n");
}

QString ReferenceShells::fillStatements(const QString &table)
{
    // Each list of lines is joined into one statement and closed with its own semicolon, so the
    // client times the create and the fill separately and the two are added up.
    return TableStatements::createTable(table).join(QLatin1Char('\n')) + QStringLiteral(";\n")
        + TableStatements::fillTable(table).join(QLatin1Char('\n')) + QStringLiteral(";\n");
}

QString ReferenceShells::dropStatement(const QString &table)
{
    // IF EXISTS lets this succeed when the table was never made.
    return QStringLiteral("DROP TABLE IF EXISTS \"%1\";\n").arg(table);
}
