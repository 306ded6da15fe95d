#include "OdbcClient.h"

#include "ConnectOptions.h"
#include "Dialect.h"
#include "DriverHandle.h"
#include "EngineTable.h"
#include "OdbcServerInfo.h"
#include "OdbcStatus.h"
#include "Secrets.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Qt's ODBC driver appends ";UID=user;PWD=password" to the connection text
// as they are, so a ';' or a brace in them would end the value early (and a
// password like "a;b" would never get in). ODBC takes such a value in
// braces, with a closing brace doubled.
QString attributeValue(const QString &value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) && !value.contains(QLatin1Char('}'))
        && value.trimmed() == value)
        return value;
    QString braced = value;
    braced.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + braced + QLatin1Char('}');
}

// ODBC drivers report only texts at a failed login; psqlODBC passes libpq's
// on, MariaDB's passes the server's error number.
bool wantsPassword(const DriverError &error)
{
    return error.text.contains(QLatin1String("no password supplied"), Qt::CaseInsensitive)
        || error.text.contains(QLatin1String("password authentication failed"), Qt::CaseInsensitive)
        || error.text.contains(QStringLiteral("비밀번호가 필요")) || error.text.contains(QStringLiteral("암호가 필요"))
        || EngineTable::meansPasswordRefused(error);
}
} // namespace

QString OdbcClient::qtDriver() const
{
    return QStringLiteral("QODBC");
}

std::unique_ptr<Dialect> OdbcClient::nativeDialect() const
{
    return nullptr;
}

std::unique_ptr<Dialect> OdbcClient::dialectOf(QSqlDatabase &db) const
{
    void *handle = DriverHandle::of(db);
    return EngineTable::dialectForProduct(handle ? OdbcServerInfo::dbmsName(handle) : QString());
}

Client::LoginAttempt OdbcClient::logIn(QSqlDatabase &db, const AliasSettings &settings, const QString &user,
                                       const QString &password)
{
    QString secret = attributeValue(password);
    LoginAttempt login = Client::logIn(db, settings, attributeValue(user), password.isEmpty() ? QString() : secret);
    Secrets::wipe(secret);
    if (login.failure) {
        const bool refused = wantsPassword(errorOf(db.lastError()));
        login.passwordWanted = refused;
        login.passwordRefused = refused && !password.isEmpty();
    }
    return login;
}

// Qt's driver puts "DSN=" before a data source's name, so the key goes after
// the name as it goes after a connection text.
std::optional<QString> OdbcClient::databaseWithDriverKey(const AliasSettings &settings, const QString &key,
                                                         const QString &value) const
{
    if (ConnectOptions::has(settings.database, key))
        return std::nullopt; // the alias's own value holds
    return settings.database + QLatin1Char(';') + key + QLatin1Char('=') + value;
}

// Qt's driver keeps a dead connection "open"; the ODBC driver knows better.
bool OdbcClient::isAlive(QSqlDatabase &db) const
{
    void *handle = DriverHandle::of(db);
    return !handle || OdbcStatus::isConnectionAlive(handle);
}

// SQLite's ODBC driver turns a statement holding such a character into one
// byte per UTF-16 unit, so a Hangul syllable can become a quote and the
// statement another one.
bool OdbcClient::passesCharactersBeyondU16(QSqlDatabase &db) const
{
    void *handle = DriverHandle::of(db);
    return !handle || !OdbcServerInfo::driverName(handle).contains(QLatin1String("sqlite3odbc"), Qt::CaseInsensitive);
}

// MariaDB's ODBC driver (3.1) now and then refuses a statement holding
// Hangul with ODBC's own "Invalid character value for cast specification"
// as it converts the text, before it sends anything (the answer comes in
// microseconds); the same statement passes when sent again. The server
// itself never answers with that state.
bool OdbcClient::failedOnlyThisOnce(const DriverError &error) const
{
    return error.sqlState == QLatin1String("22005") && error.text.startsWith(QLatin1String("[ma-"))
        && error.text.endsWith(QLatin1String("Invalid character value for cast specification"));
}

DriverError OdbcClient::errorOf(const QSqlError &error) const
{
    const QString database = OdbcServerInfo::withoutTrailingGarbage(error.databaseText()).trimmed();
    return {database.isEmpty() ? error.driverText().trimmed() : database, {}, error.nativeErrorCode()};
}

// The diagnostics are read again here, where their length is not taken on
// the driver's word.
DriverError OdbcClient::failureOf(const QSqlQuery &query) const
{
    void *handle = DriverHandle::of(query);
    const OdbcServerInfo::Diagnostics diagnostics =
        handle ? OdbcServerInfo::statementDiagnostics(handle) : OdbcServerInfo::Diagnostics{};
    if (diagnostics.text.isEmpty())
        return errorOf(query.lastError());
    return {diagnostics.text, diagnostics.sqlState, diagnostics.nativeError};
}
