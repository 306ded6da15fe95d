#pragma once

#include "MariaDbServer.h"
#include "PgServer.h"

#include <QString>

#include <optional>
#include <vector>

// What bench_grid was asked to do: as the parent, which databases to measure
// and how often; as a child, which one measurement to make. The defaults are
// here, and nowhere else.
struct BenchOptions
{
    // A database and the label the report gives it: "1" (the 1-row
    // reference), "1M", or "1M students, 5M enrolments" for a fill.
    struct Database
    {
        QString label;
        QString where; // an SQLite file, or a server's database's name
    };

    // The parent.
    std::optional<Database> sqliteReference;
    std::vector<Database> sqliteCases;
    // The same files' copies in rollback-journal mode.
    std::optional<Database> sqliteJournalReference;
    std::vector<Database> sqliteJournalCases;
    Database sqliteFill; // none when `where` is empty
    PgServer pg;
    std::optional<Database> pgReference;
    std::vector<Database> pgCases;
    Database pgFill;
    QString pgCtl; // a command taking "restart"
    MariaDbServer mariadb;
    std::optional<Database> mariadbReference;
    std::vector<Database> mariadbCases;
    int runs = 3;
    int firstRuns = 12;
    int fillRuns = 1;
    QString workBase; // the system's temporary folder unless given
    QString sqlite3 = QStringLiteral("sqlite3");
    QString psql = QStringLiteral("psql");
    QString mariadbClient = QStringLiteral("mariadb");
    QString peerRows;

    // Both: the single steps at the end of the table and at its start.
    int steps = 1000;
    int startSteps = 200;

    // A child.
    bool child = false;
    QString childMode; // "grid" or "fill"
    QString config;    // the alias file the window reads
    QString table;     // the table a fill child creates
    bool firstOnly = false;
};
