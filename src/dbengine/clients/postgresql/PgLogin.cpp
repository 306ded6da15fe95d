#include "PgLogin.h"

#include "DriverError.h"
#include "dialects/postgresql/PgDialect.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <libpq-fe.h>
#include <vector>

namespace {
struct Parameter
{
    QByteArray key;
    QByteArray value;
};

// Overwrites a copy of a password before it is let go.
void wipe(QByteArray &secret)
{
    secret.fill('\0');
    secret.clear();
}

// The alias's options are "key=value" pairs separated by ';', as the Qt driver takes them.
std::vector<Parameter> parametersOf(const AliasSettings &settings, const QString &user)
{
    std::vector<Parameter> parameters;
    auto add = [&](const char *key, const QString &value) {
        if (!value.isEmpty())
            parameters.push_back({key, value.toUtf8()});
    };
    add("host", settings.host);
    add("port", PgLogin::portsOf(settings));
    add("dbname", settings.database);
    add("user", user);
    for (const QString &option : settings.options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = option.section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = option.section(QLatin1Char('='), 1).trimmed();
        if (!key.isEmpty())
            parameters.push_back({key.toUtf8(), value.toUtf8()});
    }
    return parameters;
}

// The server's "no pg_hba.conf entry for host ..., no encryption": a rule
// (hostssl) takes the login only over TLS.
bool meansTlsWanted(const QString &message)
{
    return message.contains(QLatin1String("pg_hba.conf"))
        && (message.contains(QLatin1String("no encryption")) || message.contains(QStringLiteral("암호화 안함")));
}

// libpq's (and OpenSSL's) words when the server's certificate fails the
// check the alias asks for: "certificate verify failed", "server certificate
// for ... does not match host name ...", in Korean "... 인증서 ...".
bool meansCertificateRefused(const QString &message)
{
    return message.contains(QLatin1String("certificate")) || message.contains(QStringLiteral("인증서"));
}

// The server's own refusals of a login, in English and Korean: no such
// database or role, no CONNECT privilege, no pg_hba.conf line for it. They
// are the alias's or the administrator's to mend, not a server that is away.
bool meansRefusedByServer(const QString &message)
{
    return message.contains(QLatin1String("does not exist")) || message.contains(QLatin1String("permission denied"))
        || message.contains(QLatin1String("pg_hba.conf")) || message.contains(QStringLiteral("데이터베이스 없음"))
        || message.contains(QStringLiteral("롤(role) 없음")) || message.contains(QStringLiteral("권한 없음"));
}
} // namespace

QString PgLogin::portsOf(const AliasSettings &settings)
{
    QStringList ports;
    for (const int port : settings.ports)
        ports << QString::number(port);
    return ports.join(QLatin1Char(','));
}

PgLogin::Attempt PgLogin::attempt(const AliasSettings &settings, const QString &user, const QString &password)
{
    std::vector<Parameter> parameters = parametersOf(settings, user);
    if (!password.isEmpty())
        parameters.push_back({"password", password.toUtf8()});
    std::vector<const char *> keys;
    std::vector<const char *> values;
    for (const Parameter &parameter : parameters) {
        keys.push_back(parameter.key.constData());
        values.push_back(parameter.value.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn *connection = PQconnectdbParams(keys.data(), values.data(), 0);
    for (Parameter &parameter : parameters)
        if (parameter.key == "password")
            wipe(parameter.value);

    Attempt result;
    if (!connection) {
        result.message = QCoreApplication::translate("PgLogin", "out of memory while connecting");
        return result;
    }
    result.connected = PQstatus(connection) == CONNECTION_OK;
    if (!result.connected) {
        result.needsPassword = PQconnectionNeedsPassword(connection);
        result.passwordUsed = PQconnectionUsedPassword(connection);
        result.message = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
        // libpq (before 16) counts a password the server asked for as used, even when none was at hand.
        result.passwordRefused = result.passwordUsed && !result.needsPassword
            && PgDialect().meansPasswordRefused(DriverError{result.message, {}, {}});
        result.tlsWanted = meansTlsWanted(result.message);
        result.certificateRefused = meansCertificateRefused(result.message);
        result.refusedByServer = meansRefusedByServer(result.message);
    }
    PQfinish(connection);
    return result;
}

bool PgLogin::isConnectionAlive(void *pgconn)
{
    return pgconn && PQstatus(static_cast<PGconn *>(pgconn)) == CONNECTION_OK;
}
