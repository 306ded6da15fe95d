#pragma once

class QSqlDatabase;
class QSqlQuery;

// The native handle under one of Qt's SQL drivers: libpq's PGconn, SQLite's
// sqlite3, an ODBC connection or statement handle. Qt hands it over as a
// QVariant holding the pointer; the engine calls the native library with it
// where Qt's driver has no call of its own.
class DriverHandle
{
public:
    // The connection's handle; nullptr when there is none or, with
    // `typeName` (e.g. "sqlite3*"), when it is of another type. (Qt names
    // the PostgreSQL handle after libpq's struct, not its typedef.)
    static void *of(const QSqlDatabase &db, const char *typeName = nullptr);
    // The handle of the statement a query ran, or nullptr.
    static void *of(const QSqlQuery &query);
};
