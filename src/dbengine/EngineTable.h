#pragma once

#include "DriverError.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <memory>

class Client;
class Dialect;

// The engines the engine knows, in one list of plugins: which alias `driver`
// names reach which engine's module, which ODBC product names its servers
// give, and which Debian package brings it. The list is made by the build
// from the engines' own build files (clients/<engine>/CMakeLists.txt); a
// module is loaded the first time something needs its engine, from the
// folder engines/ beside the engine's library (or the one the environment
// variable DBENGINE_PLUGIN_PATH names). A new engine is a folder for its
// client and its dialect, its plugin's build file, and one line in the list
// of plugins (src/dbengine/CMakeLists.txt).
class EngineTable
{
    Q_DECLARE_TR_FUNCTIONS(EngineTable)

public:
    // The alias driver names, in the list's order.
    static QStringList drivers();
    // The driver of a database kept in a file of the program's user (the
    // default one, and the demo): the first engine's.
    static QString embeddedDriver();
    // A new client for an alias's `driver`; nullptr when no engine has that
    // name. Throws DbError (naming `alias`) when the engine's module is not
    // installed or cannot be loaded: the message names the package that brings it.
    static std::unique_ptr<Client> clientFor(const QString &driver, const QString &alias = {});
    // The dialect of a server that calls itself `product` (ODBC's
    // SQL_DBMS_NAME, e.g. "PostgreSQL", "MariaDB"); plain SQL for any other,
    // and for one whose engine is not installed.
    static std::unique_ptr<Dialect> dialectForProduct(const QString &product);
    // Whether any server's dialect reads a failed login as a wanted or refused password.
    static bool meansPasswordRefused(const DriverError &error);
    // Loads every installed engine whose servers ODBC may reach, before an
    // ODBC login: a server's ODBC driver may use that engine's client
    // library, and the engine may stand in front of it (MariaDB's names the
    // session the driver opens).
    static void loadServerEngines();
};
