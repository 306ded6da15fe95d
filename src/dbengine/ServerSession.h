#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;
class QSqlError;

// The kind of server behind an open connection, and what the engine tells a
// new session of it so that the program's statements mean the same on each:
// a name in double quotes is a delimited identifier, and pages of one result
// come in one order. ODBC connections are asked which server they reach.
class ServerSession
{
public:
    enum class Family { SQLite, PostgreSQL, MariaDB, Other };

    static Family familyOf(const QSqlDatabase &db);

    // What a session is told about the program it serves.
    struct Options
    {
        int lockTimeoutMs = 0;   // how long a statement waits for another session's lock
        QString applicationName; // how the server names the session to its administrator
    };

    // Statements to run on every new connection (and every reconnection).
    static QStringList settingsFor(Family family, const Options &options);

    // Whether a failed statement gave up waiting for another session's lock:
    // `sqlState` is the standard code where the driver gives one (PostgreSQL,
    // ODBC), `error` the driver's error with its native code.
    static bool meansLockTimeout(Family family, const QSqlError &error, const QString &sqlState);

    // A query answering one row, true when another session waits for a lock
    // this session holds; empty where the server cannot tell.
    static QString othersWaitingQuery(Family family);

    // Whether a failed statement's error says that the server dropped the
    // connection, for drivers that do not keep the connection's state.
    static bool meansLostConnection(Family family, const QSqlError &error);

    // Whether a failed login's error says that the server refused or wanted
    // a password (MariaDB/MySQL: "Access denied", natively and through ODBC).
    static bool meansPasswordRefused(Family family, const QSqlError &error);
};
