#pragma once

#include "AliasSettings.h"

#include <QString>

// What libpq itself can tell about a PostgreSQL server for an alias: whether
// it wants a password that nothing supplied, and whether an open connection
// has been lost. Answers come from libpq's own state, never from its
// (translated) message texts.
class ServerLogin
{
public:
    // Connects once without a password, as the Qt driver would; true when the
    // server asked for a password and none was available (~/.pgpass, PGPASSWORD...).
    static bool needsPassword(const AliasSettings &settings, const QString &user);

    // The connect_timeout to use when the alias gives none, in seconds.
    static constexpr int defaultConnectTimeoutSeconds = 10;

    // libpq's status of the driver's connection handle (a PGconn*): false once the connection is broken.
    static bool isConnectionAlive(void *pgconn);
};
