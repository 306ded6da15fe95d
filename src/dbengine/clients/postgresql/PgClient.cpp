#include "PgClient.h"

#include "DriverHandle.h"
#include "PgAsyncStatement.h"
#include "PgLogin.h"
#include "PgSnapshotPeer.h"
#include "dialects/postgresql/PgDialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <libpq-fe.h>

namespace {
// How often a long statement lets the program repaint.
const int progressIntervalMs = 50;
} // namespace

QString PgClient::qtDriver() const
{
    return QStringLiteral("QPSQL");
}

std::unique_ptr<Dialect> PgClient::nativeDialect() const
{
    return std::make_unique<PgDialect>();
}

// A login attempt goes through libpq first, which alone can say whether a
// password was missing; Qt's driver connects only once it got in.
Client::LoginAttempt PgClient::logIn(QSqlDatabase &db, const AliasSettings &settings, const QString &user,
                                     const QString &password)
{
    const PgLogin::Attempt attempt = PgLogin::attempt(settings, user, password);
    if (!attempt.connected) {
        // libpq (before 16) counts a password the server asked for as used, even when none was at hand.
        const bool refused = attempt.passwordUsed && !attempt.needsPassword;
        return {attempt.message, attempt.needsPassword || refused, refused};
    }
    LoginAttempt login = Client::logIn(db, settings, user, password);
    if (!login.failure)
        m_notices.listenTo(DriverHandle::of(db));
    return login;
}

bool PgClient::isAlive(QSqlDatabase &db) const
{
    void *handle = DriverHandle::of(db);
    return handle && PgLogin::isConnectionAlive(handle);
}

std::optional<bool> PgClient::inTransaction(QSqlDatabase &db) const
{
    auto *handle = static_cast<PGconn *>(DriverHandle::of(db));
    if (!handle)
        return std::nullopt;
    return PQtransactionStatus(handle) != PQTRANS_IDLE;
}

// Qt's driver gives the SQLSTATE as the native code.
DriverError PgClient::failureOf(const QSqlQuery &query) const
{
    DriverError error = Client::failureOf(query);
    error.sqlState = error.nativeCode;
    return error;
}

QString PgClient::explained(const DriverError &error) const
{
    return m_notices.withNotices(error.text);
}

// Qt's driver would block in libpq until the server is done; libpq's own
// asynchronous calls on the driver's connection let the window repaint meanwhile.
std::optional<DriverError> PgClient::execute(QSqlDatabase &db, const QString &statement,
                                             const std::function<void()> &progress)
{
    void *handle = DriverHandle::of(db);
    if (!progress || !handle)
        return Client::execute(db, statement, progress);
    const PgAsyncStatement::Outcome outcome = PgAsyncStatement::execute(handle, statement, progress, progressIntervalMs);
    if (outcome.error.isEmpty())
        return std::nullopt;
    return DriverError{outcome.error, outcome.sqlState, outcome.sqlState};
}

std::unique_ptr<PeerQuery> PgClient::peerInSnapshot(QSqlDatabase &db, const QString &snapshot,
                                                    const QStringList &settings, const QString &statement,
                                                    const QString &alias)
{
    return PgSnapshotPeer::ask(DriverHandle::of(db), snapshot, settings, statement, alias);
}
