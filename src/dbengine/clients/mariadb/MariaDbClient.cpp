#include "MariaDbClient.h"

#include "ConnectOptions.h"
#include "DriverHandle.h"
#include "MariaDbOptionFile.h"
#include "MariaDbServerCheck.h"
#include "dialects/mariadb/MariaDbDialect.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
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
// ER_GALERA_REPLICATION_NOT_SUPPORTED: a Galera node refused a statement it
// could not replicate as the cluster's wsrep_mode wants it; the server's
// warnings say which rule (e.g. REQUIRED_PRIMARY_KEY).
const QString notReplicatedCode = QStringLiteral("4165");

// The server's warnings about the statement that just failed on `handle`
// that come from its replication ("WSREP: ..."), one per line.
QStringList replicationWarnings(MYSQL *handle)
{
    QStringList warnings;
    const QByteArray question = QByteArrayLiteral("SHOW WARNINGS");
    if (!handle || mysql_real_query(handle, question.constData(), question.size()) != 0)
        return warnings;
    MYSQL_RES *result = mysql_store_result(handle);
    if (!result)
        return warnings;
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        const QString message = row[2] ? QString::fromUtf8(row[2]) : QString();
        if (message.startsWith(QLatin1String("WSREP:")))
            warnings << message;
    }
    mysql_free_result(result);
    return warnings;
}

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
    const QString options = MariaDbServerCheck::optionsForDriver(settings.options);
    if (!ConnectOptions::has(options, QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT")))
        db.setConnectOptions(
            ConnectOptions::joined(options, QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(connectTimeoutSeconds)));
    else
        db.setConnectOptions(options);
}

QString MariaDbClient::storedPassword() const
{
    return MariaDbOptionFile::password();
}

Client::LoginAttempt MariaDbClient::logIn(QSqlDatabase &db, const AliasSettings &settings, const QString &user,
                                          const QString &password)
{
    m_lost = false;
    const MariaDbServerCheck::Login check(MariaDbServerCheck::asked(settings.options));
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

DriverError MariaDbClient::failureOf(const QSqlQuery &query) const
{
    DriverError failure = Client::failureOf(query);
    if (failure.nativeCode != notReplicatedCode || !query.driver())
        return failure;
    // Qt names the handle's type after the library's struct, not its typedef.
    const QVariant handle = query.driver()->handle();
    if (qstrcmp(handle.typeName(), "st_mysql*") == 0 || qstrcmp(handle.typeName(), "MYSQL*") == 0)
        for (const QString &warning : replicationWarnings(*static_cast<MYSQL *const *>(handle.constData())))
            failure.text += QLatin1Char('\n') + warning;
    return failure;
}

QString MariaDbClient::explained(const DriverError &error) const
{
    if (error.nativeCode != notReplicatedCode)
        return error.text;
    return QCoreApplication::translate("MariaDbClient",
                                       "The database cluster refused the statement: its servers may not replicate it "
                                       "as the cluster's rules (wsrep_mode) stand, for example a table without a "
                                       "primary key.")
        + QLatin1Char('\n') + error.text;
}

void MariaDbClient::statementFailed(const DriverError &error)
{
    m_lost = m_lost || lostConnectionCodes.contains(error.nativeCode);
}
