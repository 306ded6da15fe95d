#pragma once

#include "PgServer.h"

#include <QString>

// The engines' own command-line shells, sqlite3 and psql, running the same
// statements as the program: the references for Last and create+fill. Each
// shell times its statements itself (.timer on, \timing on), so starting it
// is not counted.
class ReferenceShells
{
public:
    ReferenceShells(QString sqlite3, QString psql, PgServer server);

    // The statements' times added up, in ms; -1 and `error` set (when given) on failure.
    double sqliteMs(const QString &database, const QString &statements, QString *error) const;
    double psqlMs(const QString &database, const QString &statements, QString *error) const;

    static QString countStatement();
    // What the program's create command sends: the new table and its fill from the join.
    static QString fillStatements(const QString &table);
    static QString dropStatement(const QString &table);

private:
    QString m_sqlite3;
    QString m_psql;
    PgServer m_server;
};
