/*
 * Supplies the fallback behaviour for talking to a database through plain Qt SQL calls, for
 * clients that override nothing. Connection calls prepareLogin before logIn, then runs statements
 * through execute, or executeAfter when settings must travel along. Failures of both pass through
 * failureOf to the virtual errorOf, so overriding errorOf alone changes what they report. Optional
 * abilities answer with nullopt, nullptr, -1 or false, which callers take as "not available".
 */
#include "Client.h"

#include "DbError.h"
#include "Dialect.h"
#include "PeerQuery.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

Client::~Client() = default;

QString Client::resolvedDatabase(const AliasSettings &settings, const QString &) const
{
    return settings.database;
}

// A client whose nativeDialect() is null gets the plain base Dialect, so the result is never null
// and Connection can dereference it.
std::unique_ptr<Dialect> Client::dialectOf(QSqlDatabase &) const
{
    if (std::unique_ptr<Dialect> dialect = nativeDialect())
        return dialect;
    return std::make_unique<Dialect>();
}

void Client::openWithoutLogin(QSqlDatabase &, const AliasSettings &settings, int)
{
    throw DbError(QCoreApplication::translate("Client", "the driver of this alias logs in"), settings.name);
}

void Client::prepareLogin(QSqlDatabase &db, const AliasSettings &settings, const QString &database) const
{
    db.setDatabaseName(database);
    if (settings.ports.size() > 1)
        throw DbError(QCoreApplication::translate("Client", "alias '%1' names several ports; this driver takes "
                                                            "one, or each host's own in host as host:port")
                          .arg(settings.name),
                      settings.name);
    // A port of -1 (none named) is not set, which leaves the driver's own default in force.
    db.setHostName(settings.host);
    if (settings.port > 0)
        db.setPort(settings.port);
    db.setConnectOptions(settings.options);
}

Client::LoginAttempt Client::logIn(QSqlDatabase &db, const AliasSettings &, const QString &user,
                                   const QString &password)
{
    // A null password lets the client library look for one of its own.
    if (db.open(user, password.isEmpty() ? QString() : password))
        return {};
    // With passwordWanted false, Connection::logIn throws on the first failure and shows no login
    // prompt.
    return {errorOf(db.lastError()).text, false, false};
}

std::optional<QString> Client::databaseWithDriverKey(const AliasSettings &, const QString &, const QString &) const
{
    return std::nullopt;
}

qsizetype Client::unpassableCharacterAt(QSqlDatabase &, const QString &) const
{
    return -1;
}

std::optional<bool> Client::inTransaction(QSqlDatabase &) const
{
    // Connection::inTransaction then falls back on its own flag, while settingsToCarry assumes a
    // transaction is open and sends no settings.
    return std::nullopt;
}

DriverError Client::errorOf(const QSqlError &error) const
{
    const QString database = error.databaseText().trimmed();
    // The server's words win; a blank database text such as " \n" trims to empty and the driver's
    // text is used.
    return {database.isEmpty() ? error.driverText().trimmed() : database, {}, error.nativeErrorCode()};
}

DriverError Client::failureOf(const QSqlQuery &query) const
{
    return errorOf(query.lastError());
}

QString Client::explained(const DriverError &error) const
{
    return error.text;
}

std::optional<DriverError> Client::execute(QSqlDatabase &db, const QString &statement, const std::function<void()> &)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (query.exec(statement))
        return std::nullopt;
    // Read before finish(), which can reset the query's last error.
    const DriverError failure = failureOf(query);
    query.finish();
    return failure;
}

std::optional<DriverError> Client::executeAfter(QSqlDatabase &db, const QString &settings, const QString &statement,
                                               const std::function<void()> &)
{
    // exec() stops at the result of the settings; nextResult() moves on to the statement's own, so
    // a failure of either is reported.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (query.exec(settings + QStringLiteral("; ") + statement) && query.nextResult())
        return std::nullopt;
    const DriverError failure = failureOf(query);
    query.finish();
    return failure;
}

std::unique_ptr<PeerQuery> Client::peerInSnapshot(QSqlDatabase &, const QString &, const QStringList &,
                                                  const QString &, const QString &)
{
    return nullptr;
}

bool Client::createDatabaseFile(const QString &, const QByteArray &, QString *error) const
{
    *error = QCoreApplication::translate("Client", "this driver keeps no database in a file of its own");
    return false;
}
