#pragma once

#include <QList>
#include <QString>

// One alias as the engine's configuration file defines it.
struct AliasSettings
{
    QString name;
    QString driver;   // sqlite | postgresql | mariadb | mysql | odbc
    QString database; // sqlite: absolute file path; postgresql, mariadb: database name; odbc: DSN
    QString host;     // one host, or several separated by ',' (as the client library takes them)
    int port = -1;    // the alias's one port; -1 when it names none or several
    QList<int> ports; // every port the alias names, in its order (`port = 5432,5433`)
    QString user;
    QString options;    // connect options handed to the Qt driver, ';'-separated
    // How long a statement waits for another session's lock before it gives
    // up, in seconds; 0: the engine's default for the kind of database.
    int lockTimeoutSeconds = 0;
    QString configFile; // where the alias was read from
};
