#pragma once

#include <QString>

// What an ODBC driver can tell about the server behind an open connection of
// Qt's ODBC driver, and the driver's own diagnostics read with care. unixODBC
// is the driver manager Qt's driver uses, so its handles are ours to ask.
class OdbcServerInfo
{
public:
    // The product name of the server (SQL_DBMS_NAME) behind a connection
    // handle (an SQLHDBC), e.g. "PostgreSQL", "MariaDB", "SQLite"; empty when
    // the driver does not say.
    static QString dbmsName(void *hdbc);
    // The driver's own name (SQL_DRIVER_NAME), e.g. "libsqlite3odbc.so"; empty when it does not say.
    static QString driverName(void *hdbc);

    struct Diagnostics
    {
        QString text;        // every record's message, one a line
        QString sqlState;    // the first record's SQLSTATE
        QString nativeError; // the first record's native error code
    };

    // The diagnostic records of a statement handle (an SQLHSTMT).
    // Some drivers (MariaDB's) report the length of a message in bytes where
    // ODBC wants characters, so Qt's driver reads past the message's end into
    // whatever follows it; here a message ends at its terminating zero.
    static Diagnostics statementDiagnostics(void *hstmt);

    // Cuts a message that was read past its terminating zero back to its text.
    static QString withoutTrailingGarbage(const QString &message);
};
