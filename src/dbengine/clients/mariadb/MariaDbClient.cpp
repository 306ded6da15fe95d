#include "MariaDbClient.h"

#include "ConnectOptions.h"
#include "DriverHandle.h"
#include "MariaDbOptionFile.h"
#include "dialects/mariadb/MariaDbDialect.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

namespace {
// How long a login waits for the server when the alias does not say.
const int connectTimeoutSeconds = 10;
// The client library's own numbers: the server has gone away, the
// connection was lost during a query, the same with a reason given.
const QStringList lostConnectionCodes = {QStringLiteral("2006"), QStringLiteral("2013"), QStringLiteral("2055")};

// A login that no server of the alias took (Connector/C tries each host of a
// list in turn and reports the last one's failure): none answered on its
// socket or port, the name is unknown, the server went away or shuts down,
// or it has no room for another connection.
bool meansNoServer(const QString &code)
{
    static const QStringList codes = {
        QString::number(CR_CONNECTION_ERROR),  QString::number(CR_CONN_HOST_ERROR),
        QString::number(CR_UNKNOWN_HOST),      QString::number(CR_SERVER_GONE_ERROR),
        QString::number(CR_SERVER_LOST),       QString::number(CR_SERVER_LOST_EXTENDED),
        QString::number(ER_CON_COUNT_ERROR),   QString::number(ER_SERVER_SHUTDOWN),
    };
    return codes.contains(code);
}
} // namespace

QString MariaDbClient::qtDriver() const
{
    return QStringLiteral("QMYSQL");
}

std::unique_ptr<Dialect> MariaDbClient::nativeDialect() const
{
    return std::make_unique<MariaDbDialect>();
}

void MariaDbClient::prepareLogin(QSqlDatabase &db, const AliasSettings &settings, const QString &database) const
{
    Client::prepareLogin(db, settings, database);
    if (!ConnectOptions::has(settings.options, QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT")))
        db.setConnectOptions(ConnectOptions::joined(
            settings.options, QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(connectTimeoutSeconds)));
}

QString MariaDbClient::storedPassword() const
{
    return MariaDbOptionFile::password();
}

Client::LoginAttempt MariaDbClient::logIn(QSqlDatabase &db, const AliasSettings &settings, const QString &user,
                                          const QString &password)
{
    m_lost = false;
    LoginAttempt login = Client::logIn(db, settings, user, password);
    if (login.failure) {
        const DriverError error = errorOf(db.lastError());
        const bool refused = MariaDbDialect().meansPasswordRefused(error);
        login.passwordWanted = refused;
        login.passwordRefused = refused && !password.isEmpty();
        login.noServer = meansNoServer(error.nativeCode);
    }
    return login;
}

bool MariaDbClient::isAlive(QSqlDatabase &) const
{
    return !m_lost;
}

// The server tells the client library in every answer.
std::optional<bool> MariaDbClient::inTransaction(QSqlDatabase &db) const
{
    auto *handle = static_cast<MYSQL *>(DriverHandle::of(db));
    unsigned int status = 0;
    if (!handle || mariadb_get_infov(handle, MARIADB_CONNECTION_SERVER_STATUS, &status) != 0)
        return std::nullopt;
    return (status & SERVER_STATUS_IN_TRANS) != 0;
}

void MariaDbClient::statementFailed(const DriverError &error)
{
    m_lost = m_lost || lostConnectionCodes.contains(error.nativeCode);
}
