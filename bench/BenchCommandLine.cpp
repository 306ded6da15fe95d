/*
 * Turns the argument list into a filled BenchOptions. The constructor builds the option objects,
 * takes their default numbers and client names from a default-constructed BenchOptions, and
 * registers them with the parser. parse then goes down one of two paths, child or parent: both use
 * the step counts, but just the parent path clamps its numbers and insists on a reference
 * database. The caller finds the result in options after Outcome::Run and the reason in errorText
 * after Outcome::Error.
 */
#include "BenchCommandLine.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Read for both the help texts and the fallback values, so neither can drift from the struct. It
// is initialised at program start, so no BenchCommandLine may be built during another source
// file's static initialisation.
const BenchOptions defaults;

QString defaultOf(int number)
{
    return QString::number(number);
}

// An option whose help says its default: QCommandLineParser does not print it itself.
QCommandLineOption withDefault(const QString &name, const QString &description, const QString &valueName,
                               const QString &defaultValue)
{
    // The default goes in twice: into the help text, and as the option's own default, which
    // value() returns when the option is absent while isSet() stays false. For runs the help ends
    // in "medians are printed (default 3).", which is why the descriptions passed in have no full
    // stop. Both texts go into one arg() call, so a percent sign in a path is not taken for a
    // placeholder.
    return QCommandLineOption(name, QStringLiteral("%1 (default %2).").arg(description, defaultValue), valueName,
                              defaultValue);
}

} // namespace

// Help is an ordinary option here, so parse can report it as an outcome. Options built without
// withDefault have no fallback: when they are absent, value() gives an empty string and values()
// an empty list, and the read methods rely on that. Members are initialised in the header's order,
// with m_parser ahead of the options, so registering them waits for the constructor's body.
BenchCommandLine::BenchCommandLine()
    : m_help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Shows these options."))
    , m_sqliteReference(QStringLiteral("sqlite-ref"),
                        QStringLiteral("The SQLite reference, a 1-row table (label \"1\"): the large tables' "
                                       "first rows and memory are measured against it."),
                        QStringLiteral("LABEL=PATH"))
    , m_sqlite(QStringLiteral("sqlite"),
               QStringLiteral("A large SQLite table to measure, as often as given; \"1M\" and \"10M\" get their "
                              "targets."),
               QStringLiteral("LABEL=PATH"))
    , m_sqliteJournalReference(QStringLiteral("sqlite-journal-ref"),
                               QStringLiteral("The 1-row SQLite file's copy in rollback-journal mode: the "
                                              "reference of the copies below."),
                               QStringLiteral("LABEL=PATH"))
    , m_sqliteJournal(QStringLiteral("sqlite-journal"),
                      QStringLiteral("A large SQLite file's copy in rollback-journal mode, as often as given; it "
                                     "gets the SQLite targets of its label."),
                      QStringLiteral("LABEL=PATH"))
    , m_fillDb(QStringLiteral("fill-db"),
               QStringLiteral("The SQLite file whose copies create+fill fills from the join."),
               QStringLiteral("LABEL=PATH"))
    , m_pgHost(QStringLiteral("pg-host"), QStringLiteral("The PostgreSQL server's socket folder or host."),
               QStringLiteral("DIR"))
    , m_pgPort(QStringLiteral("pg-port"), QStringLiteral("The PostgreSQL server's port."), QStringLiteral("N"))
    , m_pgUser(QStringLiteral("pg-user"),
               QStringLiteral("The PostgreSQL user; the password comes from the environment (PGPASSWORD), "
                              "never from the command line."),
               QStringLiteral("NAME"))
    , m_pgReference(QStringLiteral("pg-ref"), QStringLiteral("The PostgreSQL reference, a 1-row table."),
                    QStringLiteral("LABEL=DB"))
    , m_pg(QStringLiteral("pg"),
           QStringLiteral("A large PostgreSQL table to measure, as often as given; \"1M\" gets its targets."),
           QStringLiteral("LABEL=DB"))
    , m_pgFill(QStringLiteral("pg-fill"),
               QStringLiteral("The PostgreSQL database create+fill fills a new table in."),
               QStringLiteral("LABEL=DB"))
    , m_pgCtl(QStringLiteral("pg-ctl"),
              QStringLiteral("A command that takes \"restart\" (scripts/pg-test-server's DIR/ctl): the server is "
                             "restarted, which checkpoints, before each PostgreSQL create+fill turn."),
              QStringLiteral("PATH"))
    , m_mariadbHost(QStringLiteral("mariadb-host"), QStringLiteral("The MariaDB server's host."),
                    QStringLiteral("HOST"))
    , m_mariadbPort(QStringLiteral("mariadb-port"), QStringLiteral("The MariaDB server's port."), QStringLiteral("N"))
    , m_mariadbUser(QStringLiteral("mariadb-user"), QStringLiteral("The MariaDB user."), QStringLiteral("NAME"))
    , m_mariadbHome(QStringLiteral("mariadb-home"),
                    QStringLiteral("A home folder whose .my.cnf (mode 600) holds the MariaDB user's password: the "
                                   "MariaDB children and the mariadb client run with HOME set to it. The password "
                                   "is never taken from the command line."),
                    QStringLiteral("DIR"))
    , m_mariadbReference(QStringLiteral("mariadb-ref"), QStringLiteral("The MariaDB reference, a 1-row table."),
                         QStringLiteral("LABEL=DB"))
    , m_mariadb(QStringLiteral("mariadb"), QStringLiteral("A large MariaDB table to measure, as often as given."),
                QStringLiteral("LABEL=DB"))
    , m_runs(withDefault(QStringLiteral("runs"), QStringLiteral("Full runs of each grid case; medians are printed"),
                         QStringLiteral("N"), defaultOf(defaults.runs)))
    , m_firstRuns(withDefault(QStringLiteral("first-runs"),
                              QStringLiteral("More runs of each grid case for the first rows only"),
                              QStringLiteral("N"), defaultOf(defaults.firstRuns)))
    , m_fillRuns(withDefault(QStringLiteral("fill-runs"),
                             QStringLiteral("Create+fill runs of the program and of the shell each; 0 leaves them out"),
                             QStringLiteral("N"), defaultOf(defaults.fillRuns)))
    , m_steps(withDefault(QStringLiteral("steps"), QStringLiteral("Prior and Next presses at the end of the table"),
                          QStringLiteral("N"), defaultOf(defaults.steps)))
    , m_startSteps(withDefault(QStringLiteral("start-steps"), QStringLiteral("Next and Prior presses at its start"),
                               QStringLiteral("N"), defaultOf(defaults.startSteps)))
    , m_work(withDefault(QStringLiteral("work"), QStringLiteral("Where the alias files and the create+fill copies go"),
                         QStringLiteral("DIR"), QDir::tempPath()))
    , m_sqlite3(withDefault(QStringLiteral("sqlite3"), QStringLiteral("The sqlite3 shell, the SQLite reference"),
                            QStringLiteral("PATH"), defaults.sqlite3))
    , m_psql(withDefault(QStringLiteral("psql"), QStringLiteral("The psql shell, the PostgreSQL reference"),
                         QStringLiteral("PATH"), defaults.psql))
    , m_mariadbClient(withDefault(QStringLiteral("mariadb-client"),
                                  QStringLiteral("The mariadb client, the MariaDB reference"), QStringLiteral("PATH"),
                                  defaults.mariadbClient))
    , m_peerRows(QStringLiteral("peer-rows"),
                 QStringLiteral("Rows measured outside this program in the same run (bench/peer-first-rows: "
                                "another program beside ours), added to the table."),
                 QStringLiteral("FILE"))
    , m_child(QStringLiteral("child"),
              QStringLiteral("Started by the parent: one measurement in this process, \"grid\" or \"fill\", "
                             "printed as key=value lines."),
              QStringLiteral("MODE"))
    , m_config(QStringLiteral("config"), QStringLiteral("Child: the alias file its window reads."),
               QStringLiteral("INI"))
    , m_table(QStringLiteral("table"), QStringLiteral("Fill child: the table its create command makes."),
              QStringLiteral("NAME"))
    , m_firstOnly(QStringLiteral("first-only"), QStringLiteral("Grid child: the first rows only."))
{
    m_parser.setApplicationDescription(
        QStringLiteral("Measures how the program's grid copes with huge tables and prints one table of figures, "
                       "each beside a reference measured in the same run. Each measurement runs in a fresh child "
                       "process. scripts/bench makes the databases and passes these options.\n"
                       "A database is LABEL=PATH or LABEL=DB; without LABEL= it is named after the file."));
    addOptions();
}

void BenchCommandLine::addOptions()
{
    // The parser keeps copies and knows just what is listed here: an option member left out would
    // be rejected as unknown on the command line. The order is also that of the help text. The
    // list holds pointers because an initializer list of options would copy each one.
    for (const QCommandLineOption *option :
         {&m_help, &m_sqliteReference, &m_sqlite, &m_sqliteJournalReference, &m_sqliteJournal, &m_fillDb,
          &m_pgHost, &m_pgPort, &m_pgUser, &m_pgReference, &m_pg, &m_pgFill, &m_pgCtl, &m_mariadbHost,
          &m_mariadbPort, &m_mariadbUser, &m_mariadbHome, &m_mariadbReference, &m_mariadb, &m_runs, &m_firstRuns,
          &m_fillRuns, &m_steps, &m_startSteps, &m_work, &m_sqlite3, &m_psql, &m_mariadbClient, &m_peerRows,
          &m_child, &m_config, &m_table, &m_firstOnly})
        m_parser.addOption(*option);
}

BenchCommandLine::Outcome BenchCommandLine::parse(const QStringList &arguments)
{
    // The parser's parse(), unlike its process(), neither prints an error nor exits, so the caller
    // decides what happens. An unknown option or a missing value ends here, even when --help is
    // given as well.
    if (!m_parser.parse(arguments)) {
        m_error = m_parser.errorText() + QStringLiteral(" See --help.");
        return Outcome::Error;
    }
    // Asked before the checks below, so --help works without a reference and beside stray
    // arguments.
    if (m_parser.isSet(m_help))
        return Outcome::ShowHelp;
    // A stray word, such as a path whose option was forgotten, would otherwise go unnoticed. The
    // message names the first one.
    if (!m_parser.positionalArguments().isEmpty()) {
        m_error = QStringLiteral("unknown argument %1. See --help.").arg(m_parser.positionalArguments().constFirst());
        return Outcome::Error;
    }
    // Both paths need these two, so they are read before the paths part; readParentOptions later
    // clamps the stored values and depends on this order.
    m_options.steps = number(m_steps);
    m_options.startSteps = number(m_startSteps);
    // A child returns before the reference check, since it is given an alias file and no
    // databases.
    if (m_parser.isSet(m_child)) {
        readChildOptions();
        return Outcome::Run;
    }
    readParentOptions();
    // Large cases alone are not enough: --sqlite 1M=big.db without a reference ends in this error.
    // One reference of any engine satisfies the check, even when the large cases belong to another
    // engine.
    if (!m_options.sqliteReference && !m_options.sqliteJournalReference && !m_options.pgReference
        && !m_options.mariadbReference) {
        m_error = QStringLiteral("give at least one reference: --sqlite-ref LABEL=PATH, --sqlite-journal-ref "
                                 "LABEL=PATH, --pg-ref LABEL=DB or --mariadb-ref LABEL=DB");
        return Outcome::Error;
    }
    return Outcome::Run;
}

// A child takes its numbers as the parent gives them.
void BenchCommandLine::readChildOptions()
{
    // The parent's fields keep their initial values on this path. The alias file and the table
    // name are empty when not given, and the mode is passed on as typed.
    m_options.child = true;
    m_options.childMode = m_parser.value(m_child);
    m_options.config = m_parser.value(m_config);
    m_options.table = m_parser.value(m_table);
    m_options.firstOnly = m_parser.isSet(m_firstOnly);
}

void BenchCommandLine::readParentOptions()
{
    readDatabases();
    readServers();
    // Text that is not a number reads as 0, so --runs=abc becomes 1 and --first-runs=-5 becomes 0.
    // A grid case needs at least one full run to have a median, while the two other counts may be
    // 0.
    m_options.runs = std::max(1, number(m_runs));
    m_options.firstRuns = std::max(0, number(m_firstRuns));
    m_options.fillRuns = std::max(0, number(m_fillRuns));
    // Raises what parse has already stored: --steps=0 becomes 1.
    m_options.steps = std::max(1, m_options.steps);
    m_options.startSteps = std::max(1, m_options.startSteps);
    m_options.workBase = m_parser.value(m_work);
    m_options.sqlite3 = m_parser.value(m_sqlite3);
    m_options.psql = m_parser.value(m_psql);
    m_options.mariadbClient = m_parser.value(m_mariadbClient);
    m_options.peerRows = m_parser.value(m_peerRows);
}

void BenchCommandLine::readDatabases()
{
    // An absent reference is an empty optional, whereas an absent fill database is one with an
    // empty place. The large cases keep the order of the command line.
    m_options.sqliteReference = reference(m_sqliteReference);
    m_options.sqliteCases = databases(m_sqlite);
    m_options.sqliteJournalReference = reference(m_sqliteJournalReference);
    m_options.sqliteJournalCases = databases(m_sqliteJournal);
    m_options.sqliteFill = database(m_fillDb);
    m_options.pgReference = reference(m_pgReference);
    m_options.pgCases = databases(m_pg);
    m_options.pgFill = database(m_pgFill);
    m_options.mariadbReference = reference(m_mariadbReference);
    m_options.mariadbCases = databases(m_mariadb);
}

void BenchCommandLine::readServers()
{
    // Both lists are positional, so they must follow the field order of PgServer and
    // MariaDbServer. All the values are strings, so a swapped pair would still compile.
    m_options.pg = {m_parser.value(m_pgHost), m_parser.value(m_pgPort), m_parser.value(m_pgUser)};
    m_options.pgCtl = m_parser.value(m_pgCtl);
    m_options.mariadb = {m_parser.value(m_mariadbHost), m_parser.value(m_mariadbPort), m_parser.value(m_mariadbUser),
                         m_parser.value(m_mariadbHome)};
}

std::optional<BenchOptions::Database> BenchCommandLine::reference(const QCommandLineOption &option) const
{
    // Needed because database() answers an absent option with an empty Database; wrapped in an
    // optional, that would count as a reference in parse's check.
    if (!m_parser.isSet(option))
        return std::nullopt;
    return database(option);
}

// The last one given, like every option that is not repeated.
BenchOptions::Database BenchCommandLine::database(const QCommandLineOption &option) const
{
    return m_parser.isSet(option) ? labelled(m_parser.value(option)) : BenchOptions::Database{};
}

std::vector<BenchOptions::Database> BenchCommandLine::databases(const QCommandLineOption &option) const
{
    std::vector<BenchOptions::Database> all;
    for (const QString &text : m_parser.values(option))
        all.push_back(labelled(text));
    return all;
}

BenchOptions::Database BenchCommandLine::labelled(const QString &text)
{
    // Splits at the first equals sign, so a labelled path may contain more of them:
    // 1M=/data/a=b.db gives the label 1M and the path /data/a=b.db. An unlabelled path that
    // contains one is split there too, so such a path has to be given with a label.
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    // An equals sign at position 0 does not count as a separator: =x.db stays whole as the place.
    const QString where = equals > 0 ? text.mid(equals + 1) : text;
    const QString label = equals > 0 ? text.left(equals) : QString();
    // baseName() drops the folder and everything from the first dot on, so /data/big.v2.db is
    // labelled big. A server's database name without slash or dot becomes its own label.
    return {label.isEmpty() ? QFileInfo(where).baseName() : label, where};
}

int BenchCommandLine::number(const QCommandLineOption &option) const
{
    // toInt() gives 0 for empty, non-numeric or out-of-range text. The parent path clamps the
    // result; a child takes it as it is.
    return m_parser.value(option).toInt();
}
