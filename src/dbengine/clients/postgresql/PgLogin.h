#pragma once

#include "AliasSettings.h"

#include <QString>

// What libpq itself can tell about a PostgreSQL server for an alias: whether
// a login attempt got in, and if not, whether the server wanted a password
// that nothing supplied, refused the one given, or refused a login without
// TLS; and whether an open connection has been lost. Answers come from
// libpq's own state where it keeps one. It keeps none of why a login failed
// after the server asked for a password: a refused password then looks like
// a standby that is read-only for target_session_attrs=read-write, so there
// the server's words (English or Korean) tell them apart.
class PgLogin
{
public:
    struct Attempt
    {
        bool connected = false;
        bool needsPassword = false; // asked for a password and none was at hand (~/.pgpass, PGPASSWORD...)
        bool passwordUsed = false;  // the server asked for a password (libpq: PQconnectionUsedPassword)
        bool passwordRefused = false; // the server refused the password or the user
        bool tlsWanted = false;       // the server's rules take this login only over TLS
        bool certificateRefused = false; // the server's certificate did not pass the alias's check (verify-full)
        bool refusedByServer = false;    // a server took the call and refused the login by its own rules
        QString message;            // libpq's error message when it failed
    };

    // Connects once as the Qt driver would, with `password` when it is not
    // empty, and closes the connection again. Qt's driver frees a failed
    // connection before anyone can ask it why, so the attempt is made here.
    static Attempt attempt(const AliasSettings &settings, const QString &user, const QString &password);

    // The alias's ports as libpq takes them: "5432", or "5432,5433" for its hosts in turn; empty when none.
    static QString portsOf(const AliasSettings &settings);

    // libpq's status of the driver's connection handle (a PGconn*): false once the connection is broken.
    static bool isConnectionAlive(void *pgconn);
};
