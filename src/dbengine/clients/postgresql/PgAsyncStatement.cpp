/*
 * Sends one statement without blocking, waits on the connection's socket while calling the
 * progress callback, then drains the results into an Outcome. Sending, waiting and draining must
 * run in that order on the same connection. The first failing result supplies the message and
 * SQLSTATE; a connection lost without one supplies its own message.
 */
#include "PgAsyncStatement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cerrno>
#include <libpq-fe.h>
#include <poll.h>

namespace {
QString connectionError(PGconn *connection)
{
    return QString::fromUtf8(PQerrorMessage(connection)).trimmed();
}

// Waits until the whole answer has arrived, calling `progress` meanwhile.
// False when the connection failed; the results then say why.
bool awaitAnswer(PGconn *connection, const std::function<void()> &progress, int intervalMs)
{
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    // PQisBusy looks only at input already read, so each turn needs PQconsumeInput to move on.
    // With an interval of 50 ms, a silent server ends poll after about 50 ms and progress runs;
    // input arriving every 10 ms wakes it sooner, and the elapsed-time test holds progress back.
    while (PQisBusy(connection)) {
        pollfd socket{PQsocket(connection), POLLIN, 0};
        if (poll(&socket, 1, intervalMs) < 0 && errno != EINTR)
            return false;
        if (!PQconsumeInput(connection))
            return false;
        if (progress && sinceProgress.elapsed() >= intervalMs) {
            progress();
            sinceProgress.restart();
        }
    }
    return true;
}
} // namespace

PgAsyncStatement::Outcome PgAsyncStatement::execute(void *pgconn, const QString &statement,
                                                  const std::function<void()> &progress, int intervalMs)
{
    auto *connection = static_cast<PGconn *>(pgconn);
    if (!connection || !PQsendQuery(connection, statement.toUtf8().constData()))
        return {connection ? connectionError(connection) : QCoreApplication::translate("PgAsyncStatement", "no connection"), {}};
    // The return value can be ignored: PQgetResult below waits for, or reports, whatever is left.
    awaitAnswer(connection, progress, intervalMs);

    // Every result is collected, so the connection is ready for the next statement.
    Outcome outcome;
    while (PGresult *result = PQgetResult(connection)) {
        const ExecStatusType status = PQresultStatus(result);
        const bool failed = status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR || status == PGRES_FATAL_ERROR;
        if (failed && outcome.error.isEmpty()) {
            outcome.error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
            if (const char *state = PQresultErrorField(result, PG_DIAG_SQLSTATE))
                outcome.sqlState = QString::fromLatin1(state);
        }
        PQclear(result);
    }
    if (outcome.error.isEmpty() && PQstatus(connection) == CONNECTION_BAD)
        outcome.error = connectionError(connection);
    return outcome;
}
