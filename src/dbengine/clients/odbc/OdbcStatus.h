#pragma once

// What the ODBC driver manager can tell about an open connection of Qt's ODBC
// driver: whether the driver has found it dead (SQL_ATTR_CONNECTION_DEAD), as
// it does after the server dropped it. unixODBC is the driver manager that
// Qt's driver uses, so the question reaches the same connection.
class OdbcStatus
{
public:
    // False once the driver reports the connection (an SQLHDBC) dead; true
    // while it is alive, and whenever the driver manager cannot tell.
    static bool isConnectionAlive(void *hdbc);
};
