#pragma once

// What the ODBC driver manager can tell about an open connection of Qt's ODBC
// driver: whether the driver has found it dead (SQL_ATTR_CONNECTION_DEAD), as
// it does after the server dropped it. The question goes to the driver
// manager that Qt's driver already loaded, so the engine needs no ODBC
// headers or library of its own.
class OdbcStatus
{
public:
    // False once the driver reports the connection (an SQLHDBC) dead; true
    // while it is alive, and whenever the driver manager cannot tell.
    static bool isConnectionAlive(void *hdbc);
};
