#pragma once

#include "DriverError.h"

#include <QString>
#include <QStringList>
#include <memory>

class Client;
class Dialect;

// The engines the engine knows, in one table: which alias `driver` names
// reach which client, and which dialect serves the servers whose ODBC
// drivers give which product names. A new engine is a folder for its client
// and its dialect (clients/<engine>/, dialects/<engine>/) and one line here.
class EngineTable
{
public:
    // The alias driver names, in the table's order.
    static QStringList drivers();
    // The driver of a database kept in a file of the program's user (the
    // default one, and the demo): its alias names a file, relative to the
    // configuration's folder or absolute.
    static QString embeddedDriver();
    // A new client for an alias's `driver`; nullptr when no engine has that name.
    static std::unique_ptr<Client> clientFor(const QString &driver);
    // The dialect of a server that calls itself `product` (ODBC's
    // SQL_DBMS_NAME, e.g. "PostgreSQL", "MariaDB"); plain SQL for any other.
    static std::unique_ptr<Dialect> dialectForProduct(const QString &product);
    // Whether any server's dialect reads a failed login as a wanted or refused password.
    static bool meansPasswordRefused(const DriverError &error);
};
