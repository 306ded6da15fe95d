// Drives random table names through the create and delete commands' own
// statements (create, fill, open, drop, and a second drop that must be
// refused) on all eight paths of the engine: SQLite, PostgreSQL and MariaDB,
// each natively and through ODBC, and Firebird, embedded and on a server. A second connection of the fuzzer's own,
// through the database's native Qt driver, checks that exactly the named
// table, and nothing else, was created, filled, shown and dropped.
//
//   fuzz_names [COUNT [SEED]]      (COUNT names per path, default
//                                    $TBLCREATE_FUZZ_NAMES or 1000; seed
//                                    $TBLCREATE_FUZZ_SEED or 11)
//
// Prints what it found per path; exits with 1 when any name did something
// else than expected. The server paths need the servers and data sources
// scripts/test starts; without them a path is skipped and says so, and
// fails where TBLCREATE_TEST_SERVERS_REQUIRED is set.

#include "AliasDatabase.h"
#include "ConnectionRegistry.h"
#include "FirebirdChecker.h"
#include "MariaDbChecker.h"
#include "NameCampaign.h"
#include "PostgresChecker.h"
#include "PromptRecorder.h"
#include "SqliteChecker.h"
#include "TestRequirements.h"

#include <QCoreApplication>
#include <QTextStream>

#include <memory>

namespace {
// Whose rules a path's database follows, whatever the client.
enum class Rules { Sqlite, PostgreSql, MariaDb, Firebird };

struct Path
{
    QString name; // as the report calls it
    QString kind; // as AliasDatabase calls it
    Rules rules;
};

const QList<Path> paths{
    {QStringLiteral("sqlite"), QStringLiteral("sqlite"), Rules::Sqlite},
    {QStringLiteral("postgresql"), QStringLiteral("postgresql-socket"), Rules::PostgreSql},
    {QStringLiteral("mariadb"), QStringLiteral("mariadb"), Rules::MariaDb},
    {QStringLiteral("odbc-sqlite"), QStringLiteral("odbc-sqlite"), Rules::Sqlite},
    {QStringLiteral("odbc-postgresql"), QStringLiteral("odbc"), Rules::PostgreSql},
    {QStringLiteral("odbc-mariadb"), QStringLiteral("odbc-mariadb"), Rules::MariaDb},
    {QStringLiteral("firebird"), QStringLiteral("firebird"), Rules::Firebird},
    {QStringLiteral("firebird-server"), QStringLiteral("firebird-server"), Rules::Firebird},
};

int numberArgument(const QStringList &arguments, int index, const char *variable, int fallback)
{
    bool ok = false;
    int value = index < arguments.size() ? arguments.at(index).toInt(&ok) : qEnvironmentVariable(variable).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

std::unique_ptr<DatabaseChecker> checkerFor(Rules rules, const AliasDatabase &db)
{
    const NativeConnection connection = db.nativeConnection();
    switch (rules) {
    case Rules::PostgreSql:
        return std::make_unique<PostgresChecker>(connection);
    case Rules::MariaDb:
        return std::make_unique<MariaDbChecker>(connection, db.throughOdbc());
    case Rules::Firebird:
        return std::make_unique<FirebirdChecker>(connection);
    case Rules::Sqlite:
        break;
    }
    return std::make_unique<SqliteChecker>(connection, db.throughOdbc());
}

// The names on one path; the number of findings.
int fuzzPath(const Path &path, int count, quint64 seed, QTextStream &out)
{
    const QString unavailable = AliasDatabase::unavailableReason(path.kind);
    if (!unavailable.isEmpty()) {
        const bool required = TestRequirements::serversRequired();
        out << path.name << ": " << (required ? "FAILED, required but missing: " : "skipped, ") << unavailable << '\n';
        return required ? 1 : 0;
    }
    AliasDatabase db(path.kind);
    if (!db.isValid()) {
        out << path.name << ": no scratch database: " << db.error() << '\n';
        return 1;
    }
    const PromptRecorder prompt({db.password()});
    int findings = 0;
    {
        const std::unique_ptr<DatabaseChecker> checker = checkerFor(path.rules, db);
        if (!checker->error().isEmpty()) {
            out << path.name << ": the checker could not connect: " << checker->error() << '\n';
            return 1;
        }
        NameCampaign campaign(path.name, *checker, out);
        campaign.run(count, seed);
        findings = campaign.findings();
    }
    ConnectionRegistry::shutDown();
    return findings;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const int count = numberArgument(arguments, 1, "TBLCREATE_FUZZ_NAMES", 1000);
    const quint64 seed = quint64(numberArgument(arguments, 2, "TBLCREATE_FUZZ_SEED", 11));
    QTextStream out(stdout);
    int findings = 0;
    for (const Path &path : paths)
        findings += fuzzPath(path, count, seed, out);
    return findings == 0 ? 0 : 1;
}
