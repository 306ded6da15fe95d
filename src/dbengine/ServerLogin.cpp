/*
 * Turns an alias's settings into libpq's keyword and value arrays, makes one blocking connection
 * attempt and reads from its outcome whether a password is missing. The attempt is closed again
 * either way. The liveness check stands apart: it looks at a handle the caller owns.
 */
#include "ServerLogin.h"

#include <QByteArray>
#include <QStringList>
#include <libpq-fe.h>
#include <vector>

namespace {
struct Parameter
{
    QByteArray key;
    QByteArray value;
};

// The alias's options are "key=value" pairs separated by ';', as the Qt driver takes them.
std::vector<Parameter> parametersOf(const AliasSettings &settings, const QString &user)
{
    std::vector<Parameter> parameters;
    auto add = [&](const char *key, const QString &value) {
        // An empty setting is left out, so that libpq falls back to its environment variables and
        // defaults.
        if (!value.isEmpty())
            parameters.push_back({key, value.toUtf8()});
    };
    add("host", settings.host);
    if (settings.port > 0)
        add("port", QString::number(settings.port));
    add("dbname", settings.database);
    add("user", user);
    bool hasTimeout = false;
    for (const QString &option : settings.options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString key = option.section(QLatin1Char('='), 0, 0).trimmed();
        // Only the first '=' separates: "options=-c a=b" gives the value "-c a=b".
        const QString value = option.section(QLatin1Char('='), 1).trimmed();
        if (key.isEmpty())
            continue;
        hasTimeout = hasTimeout || key == QLatin1String("connect_timeout");
        parameters.push_back({key.toUtf8(), value.toUtf8()});
    }
    if (!hasTimeout)
        add("connect_timeout", QString::number(ServerLogin::defaultConnectTimeoutSeconds));
    return parameters;
}
} // namespace

bool ServerLogin::needsPassword(const AliasSettings &settings, const QString &user)
{
    const std::vector<Parameter> parameters = parametersOf(settings, user);
    std::vector<const char *> keys;
    std::vector<const char *> values;
    // The pointers borrow from parameters, which must stay unchanged until the connect call
    // returns.
    for (const Parameter &parameter : parameters) {
        keys.push_back(parameter.key.constData());
        values.push_back(parameter.value.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn *connection = PQconnectdbParams(keys.data(), values.data(), 0);
    const bool needs = connection && PQstatus(connection) == CONNECTION_BAD && PQconnectionNeedsPassword(connection);
    // A failed attempt must be freed too; null is accepted.
    PQfinish(connection);
    return needs;
}

bool ServerLogin::isConnectionAlive(void *pgconn)
{
    // Reads the state libpq last recorded, without asking the server.
    return pgconn && PQstatus(static_cast<PGconn *>(pgconn)) == CONNECTION_OK;
}
