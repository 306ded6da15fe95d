#include "ReferenceShells.h"

#include "ChildResult.h"
#include "TableStatements.h"

#include <QRegularExpression>

namespace {

// The times the shell printed, added up and scaled to ms; -1 when it printed none.
double addedUp(const QString &output, const QRegularExpression &time, double toMs)
{
    double total = 0;
    int found = 0;
    for (auto match = time.globalMatch(output); match.hasNext();) {
        total += match.next().captured(1).toDouble() * toMs;
        ++found;
    }
    return found ? total : -1;
}

double timedOrFailed(const ChildResult &shell, const QRegularExpression &time, double toMs, QString *error)
{
    if (!shell.ok) {
        if (error)
            *error = shell.error;
        return -1;
    }
    return addedUp(shell.out, time, toMs);
}

} // namespace

ReferenceShells::ReferenceShells(QString sqlite3, QString psql, PgServer server)
    : m_sqlite3(std::move(sqlite3))
    , m_psql(std::move(psql))
    , m_server(std::move(server))
{
}

double ReferenceShells::sqliteMs(const QString &database, const QString &statements, QString *error) const
{
    static const QRegularExpression runTime(QStringLiteral("Run Time: real ([0-9.]+)"));
    const QByteArray input = (QStringLiteral(".bail on\n.timer on\n") + statements).toUtf8();
    const ChildResult shell = ChildResult::run(m_sqlite3, {QStringLiteral("-batch"), database}, input);
    return timedOrFailed(shell, runTime, 1000, error);
}

double ReferenceShells::psqlMs(const QString &database, const QString &statements, QString *error) const
{
    static const QRegularExpression time(QStringLiteral("Time: ([0-9.]+) ms"));
    const QByteArray input = (QStringLiteral("\\set ON_ERROR_STOP 1\n\\timing on\n") + statements).toUtf8();
    const ChildResult shell =
        ChildResult::run(m_psql,
                         {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), m_server.host,
                          QStringLiteral("-p"), m_server.port, QStringLiteral("-U"), m_server.user,
                          QStringLiteral("-d"), database},
                         input);
    return timedOrFailed(shell, time, 1, error);
}

QString ReferenceShells::countStatement()
{
    return QStringLiteral("select count(*) from student;\n");
}

QString ReferenceShells::fillStatements(const QString &table)
{
    return TableStatements::createTable(table).join(QLatin1Char('\n')) + QStringLiteral(";\n")
        + TableStatements::fillTable(table).join(QLatin1Char('\n')) + QStringLiteral(";\n");
}

QString ReferenceShells::dropStatement(const QString &table)
{
    return QStringLiteral("DROP TABLE IF EXISTS \"%1\";\n").arg(table);
}
