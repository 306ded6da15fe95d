#pragma once

#include <QString>

// One alias as the engine's configuration file defines it.
struct AliasSettings
{
    QString name;
    QString driver;   // sqlite | postgresql | mariadb | mysql | odbc
    QString database; // sqlite: absolute file path; postgresql, mariadb: database name; odbc: DSN
    QString host;
    int port = -1;
    QString user;
    QString options;    // connect options handed to the Qt driver, ';'-separated
    QString configFile; // where the alias was read from
};
