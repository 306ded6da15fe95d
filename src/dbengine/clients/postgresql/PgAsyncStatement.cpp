/*
 * Sends a statement over a libpq connection without blocking in the send, then alternates between
 * waiting on the socket and calling the caller's progress function until results can be read. The
 * plain path sends one query string and reads results until libpq returns null. The pipelined path
 * sends settings and statement separately and reads until the sync result. Both keep the first
 * failure and read on past it, because libpq takes no new command while results are due.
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
    // A poll that times out returns 0 and one broken off by a signal fails with EINTR; both go on
    // to read what is there and then check the clock.
    while (PQisBusy(connection)) {
        pollfd socket{PQsocket(connection), POLLIN, 0};
        if (poll(&socket, 1, intervalMs) < 0 && errno != EINTR)
            return false;
        if (!PQconsumeInput(connection))
            return false;
        // Arriving data can wake the poll early: with an interval of 50 ms, a wake after 10 ms
        // calls nothing. An empty `progress` is allowed.
        if (progress && sinceProgress.elapsed() >= intervalMs) {
            progress();
            sinceProgress.restart();
        }
    }
    return true;
}

// PGRES_PIPELINE_ABORTED is not counted: it marks a statement skipped after an earlier failure,
// which has already given its own error.
bool failedResult(ExecStatusType status)
{
    return status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR || status == PGRES_FATAL_ERROR;
}

// The first failure among the results of a pipeline, up to its sync.
PgAsyncStatement::Outcome pipelineOutcome(PGconn *connection, const std::function<void()> &progress, int intervalMs)
{
    PgAsyncStatement::Outcome outcome;
    for (bool synced = false; !synced;) {
        // The status check ends the loop on a lost connection, where no sync would ever come. An
        // error the server sent earlier is kept.
        if (!awaitAnswer(connection, progress, intervalMs) || PQstatus(connection) == CONNECTION_BAD) {
            if (outcome.error.isEmpty())
                outcome.error = connectionError(connection);
            return outcome;
        }
        PGresult *result = PQgetResult(connection);
        if (!result)
            continue; // the end of one statement's results
        const ExecStatusType status = PQresultStatus(result);
        synced = status == PGRES_PIPELINE_SYNC;
        if (failedResult(status) && outcome.error.isEmpty()) {
            outcome.error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
            if (const char *state = PQresultErrorField(result, PG_DIAG_SQLSTATE))
                outcome.sqlState = QString::fromLatin1(state);
        }
        PQclear(result);
    }
    PQexitPipelineMode(connection);
    return outcome;
}
} // namespace

PgAsyncStatement::Outcome PgAsyncStatement::execute(void *pgconn, const QString &statement,
                                                  const std::function<void()> &progress, int intervalMs)
{
    auto *connection = static_cast<PGconn *>(pgconn);
    if (!connection || !PQsendQuery(connection, statement.toUtf8().constData()))
        return {connection ? connectionError(connection) : QCoreApplication::translate("PgAsyncStatement", "no connection"), {}};
    // The outcome can be ignored here: after a failure PQgetResult hands out the error as a
    // result.
    awaitAnswer(connection, progress, intervalMs);

    // Every result is collected, so the connection is ready for the next statement.
    Outcome outcome;
    while (PGresult *result = PQgetResult(connection)) {
        const ExecStatusType status = PQresultStatus(result);
        if (failedResult(status) && outcome.error.isEmpty()) {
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

PgAsyncStatement::Outcome PgAsyncStatement::executeAfter(void *pgconn, const QString &settings,
                                                       const QString &statement,
                                                       const std::function<void()> &progress, int intervalMs)
{
    auto *connection = static_cast<PGconn *>(pgconn);
    if (!connection)
        return {QCoreApplication::translate("PgAsyncStatement", "no connection"), {}};
    // Pipeline mode needs the extended protocol, which takes one command per string.
    const auto send = [connection](const QString &text) {
        return PQsendQueryParams(connection, text.toUtf8().constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    };
    if (!PQenterPipelineMode(connection))
        return {connectionError(connection), {}};
    if (!send(settings) || !send(statement) || !PQpipelineSync(connection)) {
        // The message is copied first, since leaving pipeline mode can change the connection's
        // error text.
        Outcome outcome{connectionError(connection), {}};
        PQexitPipelineMode(connection); // refused while results are due: the connection is broken then
        return outcome;
    }
    return pipelineOutcome(connection, progress, intervalMs);
}
