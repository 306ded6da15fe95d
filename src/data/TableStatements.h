#pragma once

#include <QString>
#include <QStringList>

// The statements the table commands send, line by line. A typed table name
// enters them only as a delimited identifier, so whatever it holds it can
// only name a table and never change a statement's structure.
class TableStatements
{
public:
    // The name without blanks at either end, in double quotes, inner quotes doubled.
    static QString tableIdentifier(const QString &typedName);

    static QStringList createTable(const QString &typedName); // two lines
    static QStringList fillTable(const QString &typedName);   // six lines
    static QStringList selectTable(const QString &typedName); // one line
    static QStringList dropTable(const QString &typedName);   // one line
};
