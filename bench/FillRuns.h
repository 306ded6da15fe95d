#pragma once

#include "FillResult.h"

#include <QDir>

#include <vector>

class ReferenceShells;
struct BenchOptions;
struct ChildResult;

// Creating and filling a table from the join: the program (a child pressing
// the create command) and the shell, each on a fresh copy of the same file
// (SQLite) or into a new table of the same database (PostgreSQL). They take
// turns, and the one that goes first alternates from run to run, so that
// neither always pays for the other's writes still on their way to the disk.
class FillRuns
{
public:
    FillRuns(const BenchOptions &options, const QDir &work, const ReferenceShells &shells);

    std::vector<FillResult> run();

private:
    FillResult runSqlite();
    FillResult runPostgresql();
    bool freshSqliteCopy(FillResult &fill) const;
    void removeSqliteCopy() const;
    void restartServer(FillResult &fill) const;
    static bool isProgramTurn(int run, int turn);
    static QStringList fillChildArguments(const QString &config, const QString &table);
    static void addProgramRun(FillResult &fill, const ChildResult &child);

    const BenchOptions &m_options;
    const QDir m_work;
    const ReferenceShells &m_shells;
    const QString m_sqliteCopy;
};
