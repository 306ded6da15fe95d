#include "PgClient.h"

#include "DriverHandle.h"
#include "PgAsyncStatement.h"
#include "PgLogin.h"
#include "PgSnapshotPeer.h"
#include "dialects/postgresql/PgDialect.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <libpq-fe.h>

namespace {
// How often a long statement lets the program repaint.
const int progressIntervalMs = 50;

// The alias's settings with the program's name for the session, unless the
// user's own options name it. libpq sends it in the startup packet, where a
// pooler (pgbouncer) keeps it for the client and sets it on whichever server
// session serves the client; the user's PGAPPNAME (or an application_name in
// the options) comes first. A name that would need quoting is left out.
AliasSettings namedForTheServer(AliasSettings settings)
{
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_.-]{1,63}$"));
    const QString name = QCoreApplication::applicationName();
    if (settings.options.contains(QLatin1String("fallback_application_name"), Qt::CaseInsensitive)
        || !plainName.match(name).hasMatch())
        return settings;
    const QString option = QStringLiteral("fallback_application_name=") + name;
    settings.options = settings.options.trimmed().isEmpty() ? option : settings.options + QLatin1Char(';') + option;
    return settings;
}
} // namespace

QString PgClient::qtDriver() const
{
    return QStringLiteral("QPSQL");
}

std::unique_ptr<Dialect> PgClient::nativeDialect() const
{
    return std::make_unique<PgDialect>();
}

void PgClient::prepareLogin(QSqlDatabase &db, const AliasSettings &settings, const QString &database) const
{
    Client::prepareLogin(db, namedForTheServer(settings), database);
}

// A login attempt goes through libpq first, which alone can say whether a
// password was missing; Qt's driver connects only once it got in.
Client::LoginAttempt PgClient::logIn(QSqlDatabase &db, const AliasSettings &settings, const QString &user,
                                     const QString &password)
{
    const PgLogin::Attempt attempt = PgLogin::attempt(namedForTheServer(settings), user, password);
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

std::optional<DriverError> PgClient::executeAfter(QSqlDatabase &db, const QString &settings, const QString &statement,
                                                 const std::function<void()> &progress)
{
    void *handle = DriverHandle::of(db);
    if (!handle)
        return Client::executeAfter(db, settings, statement, progress);
    const PgAsyncStatement::Outcome outcome =
        PgAsyncStatement::executeAfter(handle, settings, statement, progress, progressIntervalMs);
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
