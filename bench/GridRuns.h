#pragma once

#include "BenchOptions.h"
#include "CaseResult.h"

#include <QDir>
#include <QStringList>

#include <functional>
#include <vector>

class ReferenceShells;

// The grid cases, each in fresh child processes: the engines' 1-row
// references first, then their large tables, with the shell's count(*)
// beside each. The runs of the cases take turns, so that a drift of the
// machine spreads over all of them.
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
        QString database; // an SQLite file or a PostgreSQL database
        QString config;   // the alias file on it
    };

    // Writes the alias file of a case's database; its path.
    using AliasWriter = std::function<QString(const BenchOptions::Database &)>;

    void addSqliteCases();
    void addPostgresqlCases();
    void addEngineCases(const QString &engine, const BenchOptions::Database &reference,
                        const std::vector<BenchOptions::Database> &large, const AliasWriter &writeAlias);
    void warmUp();
    void runGridOnce(GridCase &gridCase, int run);
    void runFirstRowsOnce(GridCase &gridCase, int run);
    void runCountReference(GridCase &gridCase);
    double countMs(const GridCase &gridCase, QString *error) const;
    static QStringList gridChildArguments(const QString &config, int steps, int startSteps);

    const BenchOptions &m_options;
    const QDir m_work;
    const ReferenceShells &m_shells;
    std::vector<GridCase> m_cases;
};
