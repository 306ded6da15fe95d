#pragma once

#include "AliasSettings.h"

#include <QString>

// What libpq itself can tell about a PostgreSQL server for an alias: whether
// a login attempt got in, and if not, whether the server wanted a password
// that nothing supplied or refused the one given; and whether an open
// connection has been lost. Answers come from libpq's own state, never from
// its (translated) message texts.
class PgLogin
{
public:
    struct Attempt
    {
        bool connected = false;
        bool needsPassword = false; // asked for a password and none was at hand (~/.pgpass, PGPASSWORD...)
        bool passwordUsed = false;  // the server asked for a password (libpq: PQconnectionUsedPassword)
        QString message;            // libpq's error message when it failed
    };

    // Connects once as the Qt driver would, with `password` when it is not
    // empty, and closes the connection again. Qt's driver frees a failed
    // connection before anyone can ask it why, so the attempt is made here.
    static Attempt attempt(const AliasSettings &settings, const QString &user, const QString &password);

    // libpq's status of the driver's connection handle (a PGconn*): false once the connection is broken.
    static bool isConnectionAlive(void *pgconn);
};
