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

namespace {
// SQLite's ODBC driver turns a statement holding a character beyond U+FFFF
// into one byte per UTF-16 unit, so a Hangul syllable can become a quote and
// the statement another one.
qsizetype firstSurrogatePair(const QString &statement)
{
    for (qsizetype position = 0; position + 1 < statement.size(); ++position)
        if (statement[position].isHighSurrogate() && statement[position + 1].isLowSurrogate())
            return position;
    return -1;
}

// MariaDB's ODBC driver (3.1) measures a statement by taking every UTF-16
// unit whose low byte is 0xD8-0xDB for the first of a surrogate pair (for
// example the syllables U+B7D9 and U+D5DB), and so reads one unit past the
// statement's end for each of them: the statement then fails or not by what
// happens to lie in memory there, with ODBC's "invalid character value" for
// a cast (SQLSTATE 22005).
qsizetype firstUnitMistakenForAPair(const QString &statement)
{
    for (qsizetype position = 0; position < statement.size(); ++position)
        if ((statement[position].unicode() & 0xFC) == 0xD8)
            return position;
    return -1;
}
} // namespace

qsizetype OdbcClient::unpassableCharacterAt(QSqlDatabase &db, const QString &statement) const
{
    void *handle = DriverHandle::of(db);
    if (!handle)
        return -1;
    const QString driver = OdbcServerInfo::driverName(handle);
    if (driver.contains(QLatin1String("sqlite3odbc"), Qt::CaseInsensitive))
        return firstSurrogatePair(statement);
    if (driver.contains(QLatin1String("maodbc"), Qt::CaseInsensitive)) {
        const qsizetype position = firstUnitMistakenForAPair(statement);
        // A pair's second unit stands for the whole character.
        return position > 0 && statement[position].isLowSurrogate() ? position - 1 : position;
    }
    return -1;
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
