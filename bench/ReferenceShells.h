#pragma once

#include "MariaDbServer.h"
#include "PgServer.h"

#include <QString>

struct BenchOptions;

// The engines' own command-line clients, sqlite3, psql and mariadb, running
// the same statements as the program: the references for Last and
// create+fill. Each client times its statements itself (.timer on, \timing
// on, mariadb's verbose "(0.123 sec)" lines), so starting it is not counted.
class ReferenceShells
{
public:
    explicit ReferenceShells(const BenchOptions &options);

    // The statements' times added up, in ms; -1 and `error` set (when given) on failure.
    double sqliteMs(const QString &database, const QString &statements, QString *error) const;
    double psqlMs(const QString &database, const QString &statements, QString *error) const;
    double mariadbMs(const QString &database, const QString &statements, QString *error) const;

    static QString countStatement();
    // What the program's create command sends: the new table and its fill from the join.
    static QString fillStatements(const QString &table);
    static QString dropStatement(const QString &table);

private:
    QString m_sqlite3;
    QString m_psql;
    PgServer m_pg;
    QString m_mariadbClient;
    MariaDbServer m_mariadb;
};
