#pragma once

#include "Series.h"

#include <QString>
#include <QStringList>

#include <map>

// What the runs of one grid case gave: each measure's figures by the key the
// child printed them under, the shell's count(*) beside them, and the errors.
struct CaseResult
{
    QString engine; // "SQLite" or "PostgreSQL"
    QString label;  // "1", "1M", "10M"
    bool reference = false; // the engine's 1-row table, the others' reference
    std::map<QString, Series> seriesByKey;
    Series countReference; // the shell's count(*)
    QStringList errors;
    int runs = 0;      // full grid runs
    int firstRuns = 0; // extra runs for the first rows only
    double rows = -1;

    bool isPostgreSQL() const { return engine == QLatin1String("PostgreSQL"); }
    // The measure's figures; none when no run printed it.
    const Series &series(const QString &key) const;
    // The median of the measure's figures; -1 when no run printed it.
    double median(const QString &key) const;
};
