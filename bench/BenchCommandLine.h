#pragma once

#include "BenchOptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

// bench_grid's command line, for the parent (what scripts/bench passes) and
// for its children (what the parent passes). A database is given as
// LABEL=WHERE; without a label it is named after the file.
class BenchCommandLine
{
public:
    enum class Outcome { Run, ShowHelp, Error };

    BenchCommandLine();

    // Reads the arguments, the program's own name first.
    Outcome parse(const QStringList &arguments);

    const BenchOptions &options() const { return m_options; }
    QString errorText() const { return m_error; }
    // Needs the application object: it names the program from it.
    QString helpText() const { return m_parser.helpText(); }

private:
    void addOptions();
    void readParentOptions();
    void readDatabases();
    void readServers();
    void readChildOptions();
    // An engine's 1-row reference; none when the option is not given.
    std::optional<BenchOptions::Database> reference(const QCommandLineOption &option) const;
    BenchOptions::Database database(const QCommandLineOption &option) const;
    std::vector<BenchOptions::Database> databases(const QCommandLineOption &option) const;
    static BenchOptions::Database labelled(const QString &text);
    int number(const QCommandLineOption &option) const;

    QCommandLineParser m_parser;
    BenchOptions m_options;
    QString m_error;

    const QCommandLineOption m_help;
    const QCommandLineOption m_sqliteReference;
    const QCommandLineOption m_sqlite;
    const QCommandLineOption m_sqliteJournalReference;
    const QCommandLineOption m_sqliteJournal;
    const QCommandLineOption m_fillDb;
    const QCommandLineOption m_pgHost;
    const QCommandLineOption m_pgPort;
    const QCommandLineOption m_pgUser;
    const QCommandLineOption m_pgReference;
    const QCommandLineOption m_pg;
    const QCommandLineOption m_pgFill;
    const QCommandLineOption m_pgCtl;
    const QCommandLineOption m_mariadbHost;
    const QCommandLineOption m_mariadbPort;
    const QCommandLineOption m_mariadbUser;
    const QCommandLineOption m_mariadbHome;
    const QCommandLineOption m_mariadbReference;
    const QCommandLineOption m_mariadb;
    const QCommandLineOption m_runs;
    const QCommandLineOption m_firstRuns;
    const QCommandLineOption m_fillRuns;
    const QCommandLineOption m_steps;
    const QCommandLineOption m_startSteps;
    const QCommandLineOption m_work;
    const QCommandLineOption m_sqlite3;
    const QCommandLineOption m_psql;
    const QCommandLineOption m_mariadbClient;
    const QCommandLineOption m_peerRows;
    const QCommandLineOption m_child;
    const QCommandLineOption m_config;
    const QCommandLineOption m_table;
    const QCommandLineOption m_firstOnly;
};
