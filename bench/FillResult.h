#pragma once

#include "EngineName.h"
#include "Series.h"

#include <QString>
#include <QStringList>

// What the create+fill runs of one engine gave: the program's time to the
// opened table and to its box, and the shell's time for the same statements.
struct FillResult
{
    QString engine; // EngineName: "SQLite" or "PostgreSQL"
    QString label;  // what was filled from, e.g. "1M students, 5M enrolments"
    Series program;
    Series programBox;
    Series shell;
    double rows = -1;
    QStringList errors;

    bool isPostgreSQL() const { return engine == EngineName::PostgreSQL; }
};
