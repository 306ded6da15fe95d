#pragma once

#include "EngineName.h"
#include "Series.h"

#include <QString>
#include <QStringList>

#include <map>

// What the runs of one grid case gave: each measure's figures by the key the
// child printed them under, the client's count(*) beside them, and the errors.
struct CaseResult
{
    QString engine; // EngineName: "SQLite", "PostgreSQL" or "MariaDB"
    QString mode;   // how the engine was reached, when it has several: "rollback-journal"; empty: the usual one
    QString label;  // "1", "1M", "10M"
    bool reference = false; // the 1-row table of its engine and mode, the others' reference
    std::map<QString, Series> seriesByKey;
    Series countReference; // the client's count(*)
    QStringList errors;
    int runs = 0;      // full grid runs
    int firstRuns = 0; // extra runs for the first rows only
    double rows = -1;

    bool isPostgreSQL() const { return engine == EngineName::PostgreSQL; }
    bool isMariaDb() const { return engine == EngineName::MariaDB; }
    // As the report names the case: "SQLite 1M", "SQLite rollback-journal 1 row".
    QString name() const;
    // Whether `other` is measured against the same 1-row table as this case.
    bool sameKindAs(const CaseResult &other) const { return engine == other.engine && mode == other.mode; }
    // The measure's figures; none when no run printed it.
    const Series &series(const QString &key) const;
    // The median of the measure's figures; -1 when no run printed it.
    double median(const QString &key) const;
};
