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

    // Statements to run on every new connection (and every reconnection).
    static QStringList settingsFor(Family family);

    // Whether a failed statement's error says that the server dropped the
    // connection, for drivers that do not keep the connection's state.
    static bool meansLostConnection(Family family, const QSqlError &error);

    // Whether a failed login's error says that the server refused or wanted
    // a password (MariaDB/MySQL: "Access denied", natively and through ODBC).
    static bool meansPasswordRefused(Family family, const QSqlError &error);
};
