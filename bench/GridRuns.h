#pragma once

#include "BenchOptions.h"
#include "CaseResult.h"

#include <QDir>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class ReferenceShells;

// The grid cases, each in fresh child processes: each engine's 1-row
// reference first (one for each way an engine is reached), then its large
// tables, with the client's count(*) beside each run. The runs of the cases
// take turns, so that a drift of the machine spreads over all of them.
class GridRuns
{
public:
    GridRuns(const BenchOptions &options, const QDir &work, const ReferenceShells &shells);

    void run();
    std::vector<CaseResult> results() const;

private:
    // A case: where its window reads from, and what its runs gave.
    struct GridCase
    {
        CaseResult result;
        QString database;        // an SQLite file or a server's database
        QString config;          // the alias file on it
        QStringList environment; // what its children need set ("NAME=VALUE")
        QString countError;      // the client's last complaint at its count(*)
    };

    // Writes the alias file of a case's database; its path.
    using AliasWriter = std::function<QString(const BenchOptions::Database &)>;

    // One engine reached one way: its 1-row reference and its large tables.
    struct EngineCases
    {
        QString engine;
        QString mode;
        const std::optional<BenchOptions::Database> &reference;
        const std::vector<BenchOptions::Database> &large;
        AliasWriter writeAlias;
        QStringList environment;
    };

    void addSqliteCases();
    void addSqliteJournalCases();
    void addPostgresqlCases();
    void addMariaDbCases();
    void addEngineCases(const EngineCases &cases);
    AliasWriter sqliteAliases(const QString &prefix) const;
    void warmUp();
    void runGridOnce(GridCase &gridCase, int run);
    void runFirstRowsOnce(GridCase &gridCase, int run);
    void runCountReference(GridCase &gridCase, int run);
    void reportCountErrors(GridCase &gridCase);
    double countMs(const GridCase &gridCase, QString *error) const;
    static QStringList gridChildArguments(const QString &config, int steps, int startSteps);

    const BenchOptions &m_options;
    const QDir m_work;
    const ReferenceShells &m_shells;
    std::vector<GridCase> m_cases;
};
