#include "PgClient.h"

#include "ConnectOptions.h"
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

// A login attempt goes through libpq first, which alone can say whether a
// password was missing; Qt's driver connects only once it got in.
Client::LoginAttempt PgClient::logIn(QSqlDatabase &db, const AliasSettings &settings, const QString &user,
                                     const QString &password)
{
    m_dropped = false;
    m_wantsWritable = wantsWritableServer(settings);
    const PgLogin::Attempt attempt = PgLogin::attempt(namedForTheServer(settings), user, password);
    if (!attempt.connected) {
        LoginAttempt failed{attempt.message, attempt.needsPassword || attempt.passwordRefused,
                            attempt.passwordRefused};
        failed.tlsWanted = attempt.tlsWanted;
        // Unless a server refused the login by its rules, or its certificate
        // failed the alias's check (libpq's words say so), no server of the
        // alias took it: none answered, one went away, or each was read-only
        // or in recovery.
        failed.noServer = !failed.passwordWanted && !failed.tlsWanted && !attempt.certificateRefused
            && !attempt.refusedByServer;
        return failed;
    }
    LoginAttempt login = Client::logIn(db, settings, user, password);
    if (!login.failure)
        m_notices.listenTo(DriverHandle::of(db));
    return login;
}

// The session is named for the server (namedForTheServer). Several ports
// are libpq's "port=5432,5433", one for each host in turn; the Qt driver
// takes one number, so the list goes with the connect options (before the
// alias's own, which win as they would in libpq).
void PgClient::prepareLogin(QSqlDatabase &db, const AliasSettings &settings, const QString &database) const
{
    const AliasSettings named = namedForTheServer(settings);
    if (named.ports.size() <= 1) {
        Client::prepareLogin(db, named, database);
        return;
    }
    AliasSettings onePort = named;
    onePort.ports.clear();
    Client::prepareLogin(db, onePort, database);
    db.setConnectOptions(ConnectOptions::joined(QStringLiteral("port=") + PgLogin::portsOf(named), named.options));
}

// libpq's target_session_attrs: read-write and primary refuse a standby.
bool PgClient::wantsWritableServer(const AliasSettings &settings)
{
    for (const QString &option : settings.options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (option.section(QLatin1Char('='), 0, 0).trimmed().compare(QLatin1String("target_session_attrs"),
                                                                     Qt::CaseInsensitive)
            != 0)
            continue;
        const QString wanted = option.section(QLatin1Char('='), 1).trimmed();
        return wanted == QLatin1String("read-write") || wanted == QLatin1String("primary");
    }
    return false;
}

bool PgClient::isAlive(QSqlDatabase &db) const
{
    void *handle = DriverHandle::of(db);
    return !m_dropped && handle && PgLogin::isConnectionAlive(handle);
}

// A server that took the alias's login as writable and now refuses a change
// as read-only is no longer what the alias asked for (a primary turned
// read-only, a proxy that moved to a standby): the connection is let go, and
// the next command logs in again, to a server that writes if one does.
void PgClient::statementFailed(const DriverError &error)
{
    m_dropped = m_dropped || (m_wantsWritable && PgDialect().meansReadOnly(error));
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
