#pragma once

#include "NativeConnection.h"

#include <QString>
#include <QStringList>

// What a scratch database needs to know of its server (see
// ServerScratchDatabase): how the test reaches it, and the server's own
// statements and demo files. Each test server describes itself this way.
struct ScratchServer
{
    QString unavailableReason; // why the run has no such server; empty when it has
    NativeConnection connection; // the test user's, to the database where databases are made and dropped
    QString createDatabase; // %1 is the new database's name
    QString dropDatabase; // %1 likewise; must work while clients are still connected
    QStringList demoFiles; // the schema, then the rows
    QString tablesQuery; // the names of the current database's base tables
    // Qt's driver runs one statement per call: texts are run statement by
    // statement (';' at a line's end between them). Otherwise a text goes to
    // the server whole, as one transaction.
    bool oneStatementPerCall = false;
};
