// Drives random table names through the create and delete commands' own
// statements (create, fill, open, drop, and a second drop that must be
// refused) on a real SQLite file and on the PostgreSQL test server, and checks
// through a second connection of its own that exactly the named table, and
// nothing else, was created, filled, shown and dropped.
//
//   fuzz_names [COUNT [SEED]]      (default: $TBLCREATE_FUZZ_NAMES or 2000
//                                    names, seed $TBLCREATE_FUZZ_SEED or 11)
//
// Prints what it found per engine; exits with 1 when any name did something
// else than expected. The PostgreSQL part needs the server scripts/test
// starts (it is skipped, and says so, without one).

#include "AliasConfig.h"
#include "ConnectionRegistry.h"
#include "DbError.h"
#include "NameGenerator.h"
#include "PgTestServer.h"
#include "ServerScratchDatabase.h"
#include "TQuery.h"
#include "TableStatements.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <map>
#include <memory>
#include <set>

namespace {
const QString alias = QStringLiteral("haksa");
const QString checkerName = QStringLiteral("fuzz-checker");
const int shownFindings = 20;

using Relation = std::pair<QString, QString>; // schema, name
using Relations = std::set<Relation>;

// The engine-independent part: the database seen from outside the engine.
class Checker
{
public:
    virtual ~Checker() { QSqlDatabase::removeDatabase(checkerName); }
    virtual Relations relations() = 0;
    virtual QString userSchema() const = 0;
    // Whether the engine refuses this name because a table of it exists.
    virtual bool nameTaken(const QString &name) = 0;
    virtual int limitBytes() const { return 0; }
    virtual bool reserved(const QString &) const { return false; }

    qint64 rows(const Relation &table)
    {
        QSqlQuery query(db());
        if (!query.exec(QStringLiteral("SELECT count(*) FROM ") + quoted(table.first) + QLatin1Char('.')
                        + quoted(table.second))
            || !query.next())
            return -1;
        return query.value(0).toLongLong();
    }
    void drop(const Relation &table)
    {
        QSqlQuery(db()).exec(QStringLiteral("DROP TABLE ") + quoted(table.first) + QLatin1Char('.')
                             + quoted(table.second));
    }
    qint64 joinRows()
    {
        QSqlQuery query(db());
        query.exec(QStringLiteral(
            "SELECT count(*) FROM \"Enrollment\" E INNER JOIN \"Student\" S ON (E.SNo = S.SNo)"));
        return query.next() ? query.value(0).toLongLong() : -1;
    }

protected:
    static QSqlDatabase db() { return QSqlDatabase::database(checkerName, false); }
    static QString quoted(QString name)
    {
        return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    }
    Relations relationsOf(const QString &query)
    {
        Relations found;
        QSqlQuery result(db());
        result.exec(query);
        while (result.next())
            found.insert({result.value(0).toString(), result.value(1).toString()});
        return found;
    }
};

class SqliteChecker : public Checker
{
public:
    explicit SqliteChecker(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), checkerName);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        db.open();
    }
    Relations relations() override
    {
        return relationsOf(QStringLiteral("SELECT 'main', name FROM sqlite_master WHERE type IN ('table', 'view')"));
    }
    QString userSchema() const override { return QStringLiteral("main"); }
    bool nameTaken(const QString &name) override
    {
        // SQLite compares names without regard to the case of ASCII letters.
        for (const Relation &relation : relations())
            if (relation.second.compare(name, Qt::CaseSensitive) == 0 || asciiLower(relation.second) == asciiLower(name))
                return true;
        return false;
    }
    bool reserved(const QString &name) const override
    {
        return asciiLower(name.left(7)) == QLatin1String("sqlite_");
    }

private:
    static QString asciiLower(QString text)
    {
        for (QChar &c : text)
            if (c.unicode() < 128)
                c = c.toLower();
        return text;
    }
};

class PostgresChecker : public Checker
{
public:
    PostgresChecker(const PgTestServer &server, const QString &database)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), checkerName);
        db.setHostName(server.socketDirectory());
        db.setPort(server.port());
        db.setDatabaseName(database);
        if (db.open(server.user(), server.password())) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SHOW max_identifier_length")) && query.next())
                m_limit = query.value(0).toInt();
        }
    }
    Relations relations() override
    {
        return relationsOf(QStringLiteral(
            "SELECT n.nspname, c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = "
            "c.relnamespace WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f') AND n.nspname NOT LIKE 'pg\\_t%'"));
    }
    QString userSchema() const override { return QStringLiteral("public"); }
    bool nameTaken(const QString &name) override { return relations().count({userSchema(), name}) > 0; }
    int limitBytes() const override { return m_limit; }

private:
    int m_limit = 0;
};

QString blanksRemoved(const QString &typed)
{
    // The identifier without its quotes, doubled quotes undone.
    QString identifier = TableStatements::tableIdentifier(typed);
    return identifier.mid(1, identifier.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
}

bool hasUnpassableCharacter(const QString &name)
{
    for (int i = 0; i < name.size(); ++i) {
        if (name[i].isNull())
            return true;
        if (name[i].isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate())
            ++i;
        else if (name[i].isSurrogate())
            return true;
    }
    return false;
}

// How a name printed in a finding looks: every character outside printable
// ASCII and Hangul as \uXXXX, long ones cut.
QString printable(const QString &name)
{
    QString shown;
    for (const QChar c : name.left(120)) {
        if ((c.unicode() >= 0x20 && c.unicode() < 0x7f) || (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3))
            shown += c;
        else
            shown += QStringLiteral("\\u") + QString::number(c.unicode(), 16).rightJustified(4, QLatin1Char('0'));
    }
    return name.size() > 120 ? shown + QStringLiteral("... (%1 characters)").arg(name.size()) : shown;
}

class Campaign
{
public:
    Campaign(QString engine, Checker &checker, QTextStream &out)
        : m_engine(std::move(engine))
        , m_checker(checker)
        , m_out(out)
    {
    }

    void run(int count, quint64 seed)
    {
        m_joinRows = m_checker.joinRows();
        m_start = m_checker.relations();
        NameGenerator names(seed);
        for (int i = 0; i < count; ++i)
            tryName(names.next());
        report(count, seed);
    }

    int findings() const { return m_findings; }

private:
    // What the engine must say when it refuses the name; empty when it must take it.
    QString expectedRefusal(const QString &name)
    {
        if (name.isEmpty())
            return QStringLiteral("zero-length delimited identifier");
        if (hasUnpassableCharacter(name))
            return QStringLiteral("holds ");
        if (m_checker.limitBytes() > 0 && name.toUtf8().size() > m_checker.limitBytes())
            return QStringLiteral("bytes long");
        if (m_checker.reserved(name))
            return QStringLiteral("reserved for internal use");
        if (m_checker.nameTaken(name))
            return QStringLiteral("already exists");
        return {};
    }

    void tryName(const QString &typed)
    {
        const QString name = blanksRemoved(typed);
        const QString refusal = expectedRefusal(name);
        const Relations before = m_checker.relations();
        TQuery query;
        query.setDatabaseName(alias);
        const auto step = [&](const QStringList &lines, bool open) -> QString {
            try {
                query.Close();
                query.SQL().setLines(lines);
                if (open)
                    query.Open();
                else
                    query.ExecSQL();
                return {};
            } catch (const DbError &error) {
                return error.engineMessage().isEmpty() ? QStringLiteral("(empty message)") : error.engineMessage();
            }
        };

        const QString created = step(TableStatements::createTable(typed), false);
        if (!refusal.isEmpty()) {
            const bool unpassable = refusal == QLatin1String("holds ");
            ++m_outcomes[QStringLiteral("refused: ") + (unpassable ? QStringLiteral("NUL or lone surrogate") : refusal)];
            if (created.isEmpty() || !created.contains(refusal))
                finding(typed, QStringLiteral("expected a refusal (%1), got: %2")
                                   .arg(refusal, created.isEmpty() ? QStringLiteral("created") : created));
            else if (m_checker.relations() != before)
                finding(typed, QStringLiteral("refused, yet the relations changed"));
            else if (refusal != QLatin1String("already exists")
                     && step(TableStatements::dropTable(typed), false).isEmpty())
                finding(typed, QStringLiteral("a name the create command refuses was dropped"));
            else if (m_checker.relations() != before)
                finding(typed, QStringLiteral("the refused drop changed the relations"));
            restore(before);
            return;
        }
        const Relation table{m_checker.userSchema(), name};
        Relations expected = before;
        expected.insert(table);
        if (!created.isEmpty())
            return fail(typed, QStringLiteral("create refused: ") + created, before);
        if (m_checker.relations() != expected)
            return fail(typed, QStringLiteral("create made other relations than the one named"), before);

        const QString filled = step(TableStatements::fillTable(typed), false);
        if (!filled.isEmpty())
            return fail(typed, QStringLiteral("fill refused: ") + filled, before);
        if (m_checker.rows(table) != m_joinRows || m_checker.relations() != expected)
            return fail(typed, QStringLiteral("fill went elsewhere: the table has %1 rows").arg(m_checker.rows(table)),
                        before);

        const QString opened = step(TableStatements::selectTable(typed), true);
        if (!opened.isEmpty())
            return fail(typed, QStringLiteral("open refused: ") + opened, before);
        query.Last();
        if (query.FieldCount() != 6 || query.KnownRowCount() != m_joinRows
            || query.FieldNames().first().compare(QLatin1String("SNo"), Qt::CaseInsensitive) != 0)
            return fail(typed,
                        QStringLiteral("open showed another table (%1 columns, %2 rows)")
                            .arg(QString::number(query.FieldCount()), QString::number(query.KnownRowCount())),
                        before);
        query.Close();

        const QString dropped = step(TableStatements::dropTable(typed), false);
        if (!dropped.isEmpty())
            return fail(typed, QStringLiteral("drop refused: ") + dropped, before);
        if (m_checker.relations() != before)
            return fail(typed, QStringLiteral("drop removed other relations than the one named"), before);
        if (step(TableStatements::dropTable(typed), false).isEmpty())
            return fail(typed, QStringLiteral("the second drop was not refused"), before);
        if (m_checker.relations() != before)
            return fail(typed, QStringLiteral("the second drop changed the relations"), before);
        ++m_outcomes[QStringLiteral("created, filled, shown, dropped")];
    }

    void fail(const QString &typed, const QString &what, const Relations &before)
    {
        finding(typed, what);
        restore(before);
    }

    void finding(const QString &typed, const QString &what)
    {
        ++m_findings;
        if (m_findings <= shownFindings)
            m_out << m_engine << ": \"" << printable(typed) << "\": " << what.left(300) << '\n';
        m_out.flush();
    }

    // Puts back what a failed name left, so the next name starts from the same database.
    void restore(const Relations &before)
    {
        const Relations now = m_checker.relations();
        for (const Relation &relation : now)
            if (!before.count(relation))
                m_checker.drop(relation);
    }

    void report(int count, quint64 seed)
    {
        m_out << m_engine << ": " << count << " names, seed " << seed << ", " << m_findings << " findings\n";
        for (const auto &[outcome, times] : m_outcomes)
            m_out << "  " << outcome << ": " << times << '\n';
        if (m_checker.relations() != m_start)
            m_out << "  the database does not hold the relations it started with\n";
        m_out.flush();
    }

    QString m_engine;
    Checker &m_checker;
    QTextStream &m_out;
    qint64 m_joinRows = 0;
    Relations m_start;
    std::map<QString, int> m_outcomes;
    int m_findings = 0;
};

int numberArgument(const QStringList &arguments, int index, const char *variable, int fallback)
{
    bool ok = false;
    int value = index < arguments.size() ? arguments.at(index).toInt(&ok) : qEnvironmentVariable(variable).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

int fuzzSqlite(int count, quint64 seed, QTextStream &out)
{
    TestDatabase db;
    if (!db.isValid()) {
        out << "sqlite: the demo database could not be made\n";
        return 1;
    }
    int findings = 0;
    {
        SqliteChecker checker(db.databasePath());
        Campaign campaign(QStringLiteral("sqlite"), checker, out);
        campaign.run(count, seed);
        findings = campaign.findings();
    }
    ConnectionRegistry::shutDown();
    return findings;
}

int fuzzPostgres(int count, quint64 seed, QTextStream &out)
{
    const PgTestServer &server = PgTestServer::ofThisRun();
    if (!server.isAvailable()) {
        out << "postgresql: skipped, " << server.unavailableReason() << '\n';
        return 0;
    }
    ServerScratchDatabase scratch(server.scratchServer());
    if (!scratch.isValid()) {
        out << "postgresql: no scratch database: " << scratch.error() << '\n';
        return 1;
    }
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("aliases.ini"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(QStringLiteral("[haksa]\ndriver = postgresql\ndatabase = %1\nhost = %2\nport = %3\nuser = %4\n")
                   .arg(scratch.name(), server.socketDirectory(), QString::number(server.port()), server.user())
                   .toUtf8());
    file.close();
    ConnectionRegistry::shutDown();
    AliasConfig::setConfigFileOverride(config);
    ConnectionRegistry::setLoginPrompt([password = server.password()](const QString &, const QString &, QString &, QString &given) {
        given = password;
        return true;
    });
    int findings = 0;
    {
        PostgresChecker checker(server, scratch.name());
        Campaign campaign(QStringLiteral("postgresql"), checker, out);
        campaign.run(count, seed);
        findings = campaign.findings();
    }
    ConnectionRegistry::shutDown();
    AliasConfig::setConfigFileOverride(QString());
    return findings;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const int count = numberArgument(arguments, 1, "TBLCREATE_FUZZ_NAMES", 2000);
    const quint64 seed = quint64(numberArgument(arguments, 2, "TBLCREATE_FUZZ_SEED", 11));
    QTextStream out(stdout);
    const int findings = fuzzSqlite(count, seed, out) + fuzzPostgres(count, seed, out);
    return findings == 0 ? 0 : 1;
}
