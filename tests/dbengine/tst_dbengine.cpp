// The database engine on real SQLite files in scratch folders: alias
// resolution and its errors, statements and queries, paged results, the
// connection registry, the refusal of empty delimited identifiers, and
// locked or read-only databases.

#include "AliasConfig.h"
#include "Connection.h"
#include "ConnectionRegistry.h"
#include "DbError.h"
#include "DbErrorCapture.h"
#include "ResultSet.h"
#include "ResultSetInspector.h"
#include "SqlText.h"
#include "TestDatabase.h"
#include "TestRequirements.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The section name that most configurations here define. It lives at namespace scope, so the
// lambdas without a capture that are passed to dbErrorFrom can use it too. Sections are matched by
// case: the row with "[Haksa]" expects this alias to be undefined.
const QString alias = QStringLiteral("haksa");

// Replaces the whole file, so a test can call it a second time on the same configuration and
// nothing of the longer or older text remains. Gives false when the file cannot be opened or not
// all bytes are accepted; callers wrap it in QVERIFY.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written;
}

// A file that cannot be opened gives the same empty array as an empty file. The one caller
// compares with text that is not empty, so a file that has vanished fails there as well.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Restores an environment variable to what it was when the guard was made.
class EnvironmentGuard
{
public:
    // Whether the variable was set is kept apart from its value, since qgetenv() gives an empty
    // array both for an unset variable and for one set to nothing. Without m_wasSet the destructor
    // could not tell the two apart.
    explicit EnvironmentGuard(const char *name)
        : m_name(name)
        , m_wasSet(qEnvironmentVariableIsSet(name))
        , m_value(qgetenv(name))
    {
    }
    ~EnvironmentGuard()
    {
        if (m_wasSet)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }
    // A copy would put the variable back a second time, at the end of its own life, and could undo
    // what was set in between.
    EnvironmentGuard(const EnvironmentGuard &) = delete;
    EnvironmentGuard &operator=(const EnvironmentGuard &) = delete;

private:
    // Only the pointer is kept, so the name must outlive the guard. The callers pass string
    // literals, which do.
    const char *m_name;
    bool m_wasSet;
    QByteArray m_value;
};

// The result of a query run on a connection of the test's own, outside the engine.
struct PlainResult
{
    // Taken from the executed statement and not from a row, so the names are there even when the
    // query gives no rows.
    QStringList columns;
    std::vector<ResultRow> rows;
    // Empty when the query ran. Callers check it before they use the rows, because a failed query
    // also leaves `rows` empty and would look like an empty result.
    QString error;
};

// Gives the tests their reference: the same statement on the same file, read by Qt alone from
// first row to last. Opening a new connection for each call means it sees just what is committed
// at that moment, so callers run it after the engine's writes and not before.
PlainResult plainQuery(const QString &databasePath, const QString &statement)
{
    PlainResult result;
    // A fresh name for every call, so this connection can replace neither one of the engine's nor
    // that of a WriteLock; addDatabase() drops an existing connection of the same name.
    const QString name = QUuid::createUuid().toString();
    {
        // The inner block makes the handle and the query go out of scope before removeDatabase()
        // below. Qt warns that the connection is still in use, and leaves its queries unusable, if
        // a handle is alive at that point.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(databasePath);
        if (!db.open()) {
            result.error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            // The rows are read once, front to back, and copied into the result, so the driver
            // need not cache them for going back.
            query.setForwardOnly(true);
            if (!query.exec(statement)) {
                result.error = query.lastError().text();
            } else {
                // Read after exec(), when the driver knows the columns, and used for the width of
                // every row below.
                const QSqlRecord record = query.record();
                for (int column = 0; column < record.count(); ++column)
                    result.columns << record.fieldName(column);
                while (query.next()) {
                    ResultRow row(record.count());
                    for (int column = 0; column < record.count(); ++column)
                        row[column] = query.value(column);
                    result.rows.push_back(std::move(row));
                }
            }
            // Resets the statement before the connection is closed, so no read stays open on the
            // file that a later writer would have to wait for.
            query.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

// Turns each row into one line, such as "2|it's|NULL", so that a failed QCOMPARE shows readable
// text. A null is written as NULL and so differs from an empty text, but types are lost: the
// number 4 and the text "4" look alike. Tests that care about types compare the rows themselves as
// well.
QStringList rendered(const std::vector<ResultRow> &rows)
{
    QStringList lines;
    for (const ResultRow &row : rows) {
        QStringList cells;
        for (const QVariant &value : row)
            cells << (value.isNull() ? QStringLiteral("NULL") : value.toString());
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

// The rows a page should hold, cut at the end of the result: start 768 and count 256 of 1000 rows
// give 232 rows, and a start at or past the end gives none. `start` must not be negative. The sum
// is made in 64 bits, so callers may pass the total as the count to mean "to the end".
std::vector<ResultRow> slice(const std::vector<ResultRow> &rows, qint64 start, int count)
{
    std::vector<ResultRow> part;
    for (qint64 i = start; i < qint64(rows.size()) && i < start + count; ++i)
        part.push_back(rows[size_t(i)]);
    return part;
}

// A write lock held on a database by a connection of the test's own.
class WriteLock
{
public:
    // Opening or locking can fail without an exception, so a test must check isHeld() before it
    // relies on the lock. With a rollback journal BEGIN EXCLUSIVE keeps readers and writers out;
    // with a write-ahead log it keeps out writers only.
    explicit WriteLock(const QString &databasePath)
        : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(databasePath);
        if (db.open()) {
            QSqlQuery query(db);
            m_held = query.exec(QStringLiteral("BEGIN EXCLUSIVE"));
            query.finish();
        }
    }
    ~WriteLock()
    {
        // The transaction is ended before the connection closes, and the handle in the block below
        // is gone before removeDatabase(), as Qt requires.
        release();
        {
            // The `false` asks for the handle without opening the connection. By default
            // database() would open a closed one, here just to close it again.
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    bool isHeld() const { return m_held; }
    void release()
    {
        // Makes a second call harmless: the test releases the lock itself half-way, and the
        // destructor then calls this again.
        if (!m_held)
            return;
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        query.exec(QStringLiteral("ROLLBACK"));
        query.finish();
        m_held = false;
    }

private:
    // The connection is looked up by this name each time instead of being held as a member,
    // because a member handle would still be alive when the destructor calls removeDatabase().
    QString m_name;
    bool m_held = false;
};

// Protects a file against writing for as long as it lives. The tests may run
// as root, who writes to any file whatever its permissions say, so there the
// file is made immutable instead.
class WriteProtection
{
public:
    // The permissions are read in the initializer list, before the body changes them, so the
    // destructor can put the old ones back. Failure throws nothing; the caller asks isProtected()
    // and finds the reason in failure().
    explicit WriteProtection(const QString &path)
        : m_path(path)
        , m_permissions(QFile::permissions(path))
    {
        if (::geteuid() == 0) {
            // m_immutable is set on this path only. It tells the destructor that the attribute has
            // to be taken off again, while m_protected says for either path that the protection
            // took hold.
            m_immutable = m_protected = changeAttribute(QStringLiteral("+i"), &m_failure);
            return;
        }
        // Read for everyone and write for nobody, mode 444. This stops an ordinary owner from
        // opening the file for writing, which is enough when the test does not run as root.
        m_protected = QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        if (!m_protected)
            m_failure = QStringLiteral("the file's permissions cannot be changed");
    }
    ~WriteProtection()
    {
        QString failure;
        // The attribute has to go first, since the permissions of an immutable file cannot be
        // changed. If that fails, the file cannot be deleted either, so the scratch folder would
        // stay behind; a destructor can only warn about it.
        if (m_immutable && !changeAttribute(QStringLiteral("-i"), &failure))
            qWarning("%s", qPrintable(failure));
        QFile::setPermissions(m_path, m_permissions);
    }
    WriteProtection(const WriteProtection &) = delete;
    WriteProtection &operator=(const WriteProtection &) = delete;

    bool isProtected() const { return m_protected; }
    // Why the file could not be protected; empty when it was.
    QString failure() const { return m_failure; }

private:
    // Making a file immutable needs the capability CAP_LINUX_IMMUTABLE (a
    // container may run without it) and a file system that keeps the attribute.
    bool changeAttribute(const QString &change, QString *failure) const
    {
        QProcess chattr;
        // chattr explains a refusal on its error channel. Merging the channels lets the one
        // readAll() below pick up that text for the failure message.
        chattr.setProcessChannelMode(QProcess::MergedChannels);
        chattr.start(QStringLiteral("chattr"), {change, m_path});
        // Also false when the program could not be started, for instance because it is not
        // installed. Both cases end in "no answer", as there is no output to quote.
        const bool finished = chattr.waitForFinished(10000);
        // The exit code means something only after a normal exit, so a crashed process has to be
        // ruled out before it is read.
        if (finished && chattr.exitStatus() == QProcess::NormalExit && chattr.exitCode() == 0)
            return true;
        *failure = QStringLiteral("chattr %1 failed: %2")
                       .arg(change, finished ? QString::fromLocal8Bit(chattr.readAll()).trimmed()
                                             : QStringLiteral("no answer"));
        return false;
    }

    // Members are initialized in this order: m_permissions is read from the file while it is still
    // as the test left it.
    QString m_path;
    QFileDevice::Permissions m_permissions;
    bool m_immutable = false;
    bool m_protected = false;
    QString m_failure;
};

// n is unique, so this order leaves no ties and every position has one right row. Position p,
// counted from 0, holds n = 1000 - p: position 437 is n 563, label "행 563", half 281.5. Descending
// order also differs from the table's own, so a page read in plain rowid order is noticed.
const QString numbersQuery = QStringLiteral("SELECT n, label, half FROM numbers ORDER BY n DESC");
// The expected row counts and starts in the data tables below are worked out from 1000; a change
// here means recomputing them.
const int numbersCount = 1000;

// A table of `rows` rows whose rowids have gaps (every 7th row deleted) and
// whose key order differs from the rowid order.
void makeGappedTable(Connection &engine, int rows)
{
    // UNIQUE makes SQLite keep an index on k. That gives the tests a statement, SELECT k, which
    // can be answered from the index alone and then comes in key order, not rowid order.
    engine.execute(QStringLiteral("CREATE TABLE gapped (k text UNIQUE, v integer)"));
    // Inserts N = rows * 7 / 6 + 1 rows, so that about `rows` remain after the delete: 20000 gives
    // N = 23334, of which 3334 go, leaving 20000; 6000 gives 7001 and leaves 6001. The keys are
    // distinct because 7919 is prime and N is no multiple of it; a size that made it one would
    // break UNIQUE. One arg() call fills both %1 and leaves printf's %08d alone, since it replaces
    // just the lowest marker.
    engine.execute(QStringLiteral("INSERT INTO gapped (k, v) "
                                  "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                  "SELECT printf('k%08d', (x * 7919) % %1), x FROM c")
                       .arg(QString::number(rows * 7 / 6 + 1)));
    // Removes rowids 3, 10, 17 and so on. From then on a row's rowid no longer tells its position:
    // rowid 4 is the third row.
    engine.execute(QStringLiteral("DELETE FROM gapped WHERE rowid % 7 = 3"));
}

// Runs statements through the sqlite3 shell, a second process, which gives
// up at once instead of waiting when the file is locked. Empty when it
// succeeded, else what it said.
QString writeFromAnotherProcess(const QString &databasePath, const QString &statements)
{
    QProcess shell;
    // -bail stops at the first statement that fails, so later ones do not run on a half-done
    // change. With a timeout of 0 a lock held by the engine shows up as an error instead of a
    // delay.
    shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), QStringLiteral("-cmd"), QStringLiteral(".timeout 0"),
                                          databasePath, statements});
    // False as well when sqlite3 could not be started, so a machine without the shell fails here
    // and not with an empty, successful-looking answer.
    if (!shell.waitForFinished(30000))
        return QStringLiteral("sqlite3 did not finish");
    const QString said = QString::fromUtf8(shell.readAllStandardError()).trimmed();
    // A failure without any text still gives a text, because callers take an empty string for
    // success.
    if (shell.exitStatus() != QProcess::NormalExit || shell.exitCode() != 0)
        return said.isEmpty() ? QStringLiteral("sqlite3 failed") : said;
    return {};
}

// Fills n = 1 to 1000 with a text and a fraction beside it: 3 gets "행 3" and 1.5. The three types
// and the Korean label let the page tests notice a value that changes its type or encoding on the
// way through the engine.
void makeNumbers(Connection &engine)
{
    engine.execute(QStringLiteral("CREATE TABLE numbers (n integer PRIMARY KEY, label text, half float)"));
    engine.execute(QStringLiteral("INSERT INTO numbers (n, label, half) "
                                  "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                                  "SELECT x, '행 ' || x, x / 2.0 FROM c")
                       .arg(numbersCount));
}
} // namespace

// Qt Test calls each private slot by itself; a slot ending in _data first supplies the rows, and
// the slot of the same name then runs once per row and reads its row with QFETCH by column name.
// Most tests build a new TestDatabase inside the function, so rows do not see each other's tables.
// What does outlive a function is the registry's connections and the configuration override, which
// cleanup() resets.
class TestDbEngine : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    // Aliases
    void faultyAliasIsReportedAndTouchesNothing_data();
    void faultyAliasIsReportedAndTouchesNothing();
    void configurationFileIsTheFirstCandidateThatApplies_data();
    void configurationFileIsTheFirstCandidateThatApplies();
    void relativeDatabaseIsResolvedAgainstTheConfigurationsFolder_data();
    void relativeDatabaseIsResolvedAgainstTheConfigurationsFolder();
    void relativeDatabaseOpens();
    void aliasOptionsBecomeTheDriversConnectOptions_data();
    void aliasOptionsBecomeTheDriversConnectOptions();

    // Statements and queries
    void writtenRowsAreReadBackAndSeenByOthers();
    void columnsAreNamedInTheStatementsOrder_data();
    void columnsAreNamedInTheStatementsOrder();
    void pagesMatchPlainQuery_data();
    void pagesMatchPlainQuery();
    void pagesReadOneAfterAnotherGiveEveryRowOnce_data();
    void pagesReadOneAfterAnotherGiveEveryRowOnce();
    void firstRowsAreHandedOverOnce_data();
    void firstRowsAreHandedOverOnce();
    void lastRowsComeWithTheCount_data();
    void lastRowsComeWithTheCount();
    void tailFollowsTheStatementsOrder_data();
    void tailFollowsTheStatementsOrder();
    void countAgreesWithThePlainQuery_data();
    void countAgreesWithThePlainQuery();
    void trailingTerminatorsLeaveTheResultAsItIs_data();
    void trailingTerminatorsLeaveTheResultAsItIs();
    void onlyTrailingTerminatorsAreCut_data();
    void onlyTrailingTerminatorsAreCut();
    void refusedStatementIsReportedAndChangesNothing_data();
    void refusedStatementIsReportedAndChangesNothing();
    void aRowThatFailsIsAnErrorNotTheEnd_data();
    void aRowThatFailsIsAnErrorNotTheEnd();

    // Big results: positions and one state while others write
    void pagesAnywhereHoldThePlainQuerysRows_data();
    void pagesAnywhereHoldThePlainQuerysRows();
    void oneStateWhileOthersWrite_data();
    void oneStateWhileOthersWrite();
    void closingEndsTheSnapshot();
    void writeOnTheSameConnectionEndsTheSnapshot();
    void rollbackJournalKeepsWritersFree();

    // The registry
    void oneConnectionPerAlias();
    void configurationReadOnceUntilShutDown();
    void failedLookupIsNotKept();

    // Empty delimited identifiers
    void emptyDelimitedIdentifierIsRefusedBeforeTheDriver_data();
    void emptyDelimitedIdentifierIsRefusedBeforeTheDriver();
    void emptyDelimitedIdentifierIsFoundOutsideLiteralsAndComments_data();
    void emptyDelimitedIdentifierIsFoundOutsideLiteralsAndComments();

    // Locks and read-only databases
    void writeToALockedDatabaseWaitsThenFails_data();
    void writeToALockedDatabaseWaitsThenFails();
    void writeToAReadOnlyDatabaseIsRefusedWithTheReason_data();
    void writeToAReadOnlyDatabaseIsRefusedWithTheReason();
    void readerOfAnotherUsersFileLeavesTheOwnerFreeToWrite_data();
    void readerOfAnotherUsersFileLeavesTheOwnerFreeToWrite();
};

// Runs after every test function and every data row, also when a check failed and returned early.
// The ResultSets are locals of the tests and are already destroyed, so no result outlives the
// connection it reads from. Without the shut-down the next row would get the old connection, to a
// scratch folder that is gone.
void TestDbEngine::cleanup()
{
    ConnectionRegistry::shutDown();
    AliasConfig::setConfigFileOverride(QString());
}

// ---------------------------------------------------------------- aliases

void TestDbEngine::faultyAliasIsReportedAndTouchesNothing_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("setup"); // none | noConfigFile | textFile | directory
    // Pieces that must all occur in the engine's message, in any order. Whole messages are not
    // compared, so wording around them may change.
    QTest::addColumn<QStringList>("fragments");
    QTest::addColumn<QString>("mustNotExist"); // relative to the scratch folder

    const QString sqliteSection = QStringLiteral("[haksa]\ndriver = sqlite\ndatabase = %1\n");
    // Only the port is at fault in this section, so the error has to come from checking the
    // configuration, before any server is contacted.
    const QString serverSection = QStringLiteral("[haksa]\ndriver = postgresql\ndatabase = haksa\nhost = localhost\nport = %1\n");

    QTest::newRow("alias undefined: no such section")
        << QStringLiteral("[other]\ndriver = sqlite\ndatabase = haksa.db\n") << "none"
        << QStringList{"'haksa'", "not defined", "aliases.ini"} << QString();
    QTest::newRow("alias undefined: section differs only in case")
        << QStringLiteral("[Haksa]\ndriver = sqlite\ndatabase = haksa.db\n") << "none"
        << QStringList{"'haksa'", "not defined"} << QString();
    // The missing configuration is itself listed as a file that must not exist afterwards: looking
    // up an alias may not create it.
    QTest::newRow("alias undefined: configuration file missing")
        << QString() << "noConfigFile" << QStringList{"'haksa'", "not defined", "absent.ini", "does not exist"}
        << QStringLiteral("absent.ini");
    QTest::newRow("unknown driver") << QStringLiteral("[haksa]\ndriver = oracle\ndatabase = haksa.db\n") << "none"
                                    << QStringList{"'haksa'", "unknown driver", "'oracle'"} << QString();
    QTest::newRow("no driver key") << QStringLiteral("[haksa]\ndatabase = haksa.db\n") << "none"
                                   << QStringList{"'haksa'", "unknown driver"} << QString();
    QTest::newRow("no database key") << QStringLiteral("[haksa]\ndriver = sqlite\n") << "none"
                                     << QStringList{"'haksa'", "names no database"} << QString();
    QTest::newRow("empty database value") << sqliteSection.arg(QString()) << "none"
                                          << QStringList{"'haksa'", "names no database"} << QString();
    QTest::newRow("invalid port: letters") << serverSection.arg("abc") << "none"
                                           << QStringList{"'haksa'", "invalid port", "'abc'"} << QString();
    QTest::newRow("invalid port: zero") << serverSection.arg("0") << "none"
                                        << QStringList{"'haksa'", "invalid port", "'0'"} << QString();
    QTest::newRow("invalid port: negative") << serverSection.arg("-5432") << "none"
                                            << QStringList{"'haksa'", "invalid port", "'-5432'"} << QString();
    // A port has 16 bits, so 65535 is the largest and 65536 the first one beyond the range.
    QTest::newRow("invalid port: too large") << serverSection.arg("65536") << "none"
                                             << QStringList{"'haksa'", "invalid port", "'65536'"} << QString();
    // SQLite by default creates a missing file when it opens one. The engine has to notice the
    // missing file itself; otherwise a mistyped path would give an empty new database instead of
    // an error.
    QTest::newRow("sqlite database file missing")
        << sqliteSection.arg("missing.db") << "none" << QStringList{"missing.db", "does not exist"}
        << QStringLiteral("missing.db");
    // Here the folder is checked, not the file: creating the parent folder would already be a
    // trace of the failed attempt.
    QTest::newRow("sqlite database file missing, folder too")
        << sqliteSection.arg("nowhere/missing.db") << "none" << QStringList{"nowhere/missing.db", "does not exist"}
        << QStringLiteral("nowhere");
    // SQLite does not look at the content when it opens a file, only when it first reads from it.
    // That is why the test below also runs a statement and does not stop at getting the
    // connection.
    QTest::newRow("file that is not a database")
        << sqliteSection.arg("notes.txt") << "textFile" << QStringList{"file is not a database"} << QString();
    QTest::newRow("directory as database") << sqliteSection.arg("folder.db") << "directory"
                                           << QStringList{"folder.db", "is not a database file"} << QString();
}

void TestDbEngine::faultyAliasIsReportedAndTouchesNothing()
{
    QFETCH(QString, ini);
    QFETCH(QString, setup);
    QFETCH(QStringList, fragments);
    QFETCH(QString, mustNotExist);

    TestDatabase db;
    QVERIFY(db.isValid());
    const QDir folder(db.folder());
    const QByteArray notes = "These are notes, not a database.\nLine two.\n";
    // The override points to a path where nothing is written. In the other cases writeConfig()
    // supplies the faulty section, and the file or folder named by it is made beside it.
    if (setup == QLatin1String("noConfigFile")) {
        AliasConfig::setConfigFileOverride(folder.filePath(QStringLiteral("absent.ini")));
    } else {
        db.writeConfig(ini);
        if (setup == QLatin1String("textFile"))
            QVERIFY(writeFile(folder.filePath(QStringLiteral("notes.txt")), notes));
        if (setup == QLatin1String("directory"))
            QVERIFY(folder.mkdir(QStringLiteral("folder.db")));
    }

    // Both the lookup of the connection and the statement are inside the lambda, since some of the
    // faults may show when connecting and others only when the file is read. The test accepts the
    // error from either step.
    const auto error = dbErrorFrom([] { ConnectionRegistry::connectionFor(alias).execute(QStringLiteral("SELECT 1")); });
    QVERIFY2(error, qPrintable(describe(error)));
    QCOMPARE(error->alias(), alias);
    // The full message must name the alias in every case, even where the fragments for the
    // engine's part do not, as for the text file and the directory.
    QVERIFY2(error->message().contains(alias), qPrintable(describe(error)));
    for (const QString &fragment : fragments)
        QVERIFY2(error->engineMessage().contains(fragment),
                 qPrintable(QStringLiteral("expected \"%1\" in\n%2").arg(fragment, describe(error))));

    // Asked after the failed attempt: neither the file nor its folder may have come into being
    // through it.
    if (!mustNotExist.isEmpty())
        QVERIFY2(!QFileInfo::exists(folder.filePath(mustNotExist)), qPrintable(mustNotExist + " was created"));
    // Compared byte for byte, since a database engine that took the file for its own could have
    // written a header over the text.
    if (setup == QLatin1String("textFile"))
        QCOMPARE(readFile(folder.filePath(QStringLiteral("notes.txt"))), notes);
    // The demo database beside it was not touched either.
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM student")), qint64(32));
}

void TestDbEngine::configurationFileIsTheFirstCandidateThatApplies_data()
{
    QTest::addColumn<bool>("withOverride");
    // "missing" sets the variable to a path without a file, which is different from "none", where
    // the variable is unset.
    QTest::addColumn<QString>("environmentFile"); // none | existing | missing
    QTest::addColumn<QString>("xdgConfigHome");   // absolute | relative | unset
    QTest::addColumn<bool>("userFileExists");
    QTest::addColumn<bool>("systemFileExists"); // in the second of the two XDG_CONFIG_DIRS
    // Names the candidate that should win. The same word is the marker in that candidate's
    // database path, so the test can tell from the settings which file was really read.
    QTest::addColumn<QString>("expected"); // override | environment | xdgUser | homeUser | system | none

    QTest::newRow("test override beats everything") << true << "existing" << "absolute" << true << true << "override";
    QTest::newRow("DBENGINE_CONFIG beats the user file")
        << false << "existing" << "absolute" << true << true << "environment";
    // An explicit choice is not passed over when its file is absent. Falling back to the user's
    // file here would silently connect to another database than the one asked for.
    QTest::newRow("DBENGINE_CONFIG is used even when its file is missing")
        << false << "missing" << "absolute" << true << true << "environment";
    QTest::newRow("user file under XDG_CONFIG_HOME") << false << "none" << "absolute" << true << true << "xdgUser";
    QTest::newRow("user file under ~/.config without XDG_CONFIG_HOME")
        << false << "none" << "unset" << true << true << "homeUser";
    // The XDG base directory rules allow absolute paths only, so the relative value must have the
    // same effect as an unset variable.
    QTest::newRow("relative XDG_CONFIG_HOME is ignored")
        << false << "none" << "relative" << true << true << "homeUser";
    QTest::newRow("no user file: the first of XDG_CONFIG_DIRS that has one")
        << false << "none" << "absolute" << false << true << "system";
    // With nothing to read, the path in the error message should be the place where the user would
    // put a file.
    QTest::newRow("no file anywhere: the user's file is named")
        << false << "none" << "absolute" << false << false << "none";
}

void TestDbEngine::configurationFileIsTheFirstCandidateThatApplies()
{
    QFETCH(bool, withOverride);
    QFETCH(QString, environmentFile);
    QFETCH(QString, xdgConfigHome);
    QFETCH(bool, userFileExists);
    QFETCH(bool, systemFileExists);
    QFETCH(QString, expected);

    // The guards come before the first check, so the variables are put back even when a QVERIFY
    // returns early. Later tests in the same process would otherwise see the scratch paths.
    const EnvironmentGuard keepConfig("DBENGINE_CONFIG");
    const EnvironmentGuard keepXdg("XDG_CONFIG_HOME");
    const EnvironmentGuard keepXdgDirs("XDG_CONFIG_DIRS");
    const EnvironmentGuard keepHome("HOME");

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QDir root(scratch.path());
    QVERIFY(root.mkpath(QStringLiteral("xdg/dbengine")));
    QVERIFY(root.mkpath(QStringLiteral("home/.config/dbengine")));
    // Every candidate defines the alias on a database named after the candidate.
    const auto candidate = [&](const QString &file, const QString &marker) {
        // The database path is absolute and does not exist. That is enough, because the test only
        // looks up the settings and never opens a connection, and an absolute path comes back
        // unchanged.
        return writeFile(root.filePath(file),
                         QStringLiteral("[haksa]\ndriver = sqlite\ndatabase = /nonexistent/%1.db\n").arg(marker).toUtf8());
    };
    QVERIFY(candidate(QStringLiteral("override.ini"), QStringLiteral("override")));
    QVERIFY(candidate(QStringLiteral("environment.ini"), QStringLiteral("environment")));
    // Both user files are made together. Which one is right then depends only on XDG_CONFIG_HOME,
    // and a wrong choice finds a file and is noticed by its marker.
    if (userFileExists) {
        QVERIFY(candidate(QStringLiteral("xdg/dbengine/aliases.ini"), QStringLiteral("xdgUser")));
        QVERIFY(candidate(QStringLiteral("home/.config/dbengine/aliases.ini"), QStringLiteral("homeUser")));
    }
    // Two system folders; only the second holds a file.
    QVERIFY(root.mkpath(QStringLiteral("etc-a")) && root.mkpath(QStringLiteral("etc-b/dbengine")));
    // When the file is left out both system folders still exist, so the search must look for the
    // file and not be content with a folder.
    if (systemFileExists)
        QVERIFY(candidate(QStringLiteral("etc-b/dbengine/aliases.ini"), QStringLiteral("system")));
    // The list is separated by colons. The first folder has no configuration, so a search that
    // stops at the first entry fails the "system" row.
    qputenv("XDG_CONFIG_DIRS", (root.filePath(QStringLiteral("etc-a")) + QLatin1Char(':') + root.filePath(QStringLiteral("etc-b"))).toUtf8());

    // Without an override a null string is set, the same value cleanup() uses to return to the
    // normal search.
    AliasConfig::setConfigFileOverride(withOverride ? root.filePath(QStringLiteral("override.ini")) : QString());
    if (environmentFile == QLatin1String("existing"))
        qputenv("DBENGINE_CONFIG", root.filePath(QStringLiteral("environment.ini")).toUtf8());
    else if (environmentFile == QLatin1String("missing"))
        qputenv("DBENGINE_CONFIG", root.filePath(QStringLiteral("absent.ini")).toUtf8());
    else
        qunsetenv("DBENGINE_CONFIG");
    if (xdgConfigHome == QLatin1String("absolute"))
        qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("xdg")).toUtf8());
    else if (xdgConfigHome == QLatin1String("relative"))
        qputenv("XDG_CONFIG_HOME", "xdg");
    else
        qunsetenv("XDG_CONFIG_HOME");
    // Set in every row, so that the configuration of the person running the tests can neither be
    // found nor change the outcome.
    qputenv("HOME", root.filePath(QStringLiteral("home")).toUtf8());

    const QString systemFile = root.filePath(QStringLiteral("etc-b/dbengine/aliases.ini"));
    QString expectedFile;
    if (expected == QLatin1String("override"))
        expectedFile = root.filePath(QStringLiteral("override.ini"));
    else if (expected == QLatin1String("environment"))
        expectedFile = root.filePath(environmentFile == QLatin1String("missing") ? QStringLiteral("absent.ini")
                                                                                  : QStringLiteral("environment.ini"));
    else if (expected == QLatin1String("xdgUser"))
        expectedFile = root.filePath(QStringLiteral("xdg/dbengine/aliases.ini"));
    else if (expected == QLatin1String("homeUser"))
        expectedFile = root.filePath(QStringLiteral("home/.config/dbengine/aliases.ini"));
    else if (expected == QLatin1String("system"))
        expectedFile = systemFile;
    else // no file anywhere: the user's file is named in the errors
        expectedFile = root.filePath(QStringLiteral("xdg/dbengine/aliases.ini"));

    // Both paths are cleaned first, since joining folders may leave a doubled slash or a dot that
    // makes no difference to the file meant.
    QCOMPARE(QDir::cleanPath(AliasConfig::configFilePath()), QDir::cleanPath(expectedFile));

    // The file is there in all rows but two: DBENGINE_CONFIG naming a missing file, and no file
    // anywhere. Those two go to the other branch and must fail with an error that names the path.
    if (QFileInfo::exists(expectedFile)) {
        const AliasSettings settings = AliasConfig::lookup(alias);
        QCOMPARE(settings.database, QStringLiteral("/nonexistent/%1.db").arg(expected));
        QCOMPARE(QDir::cleanPath(settings.configFile), QDir::cleanPath(expectedFile));
    } else if (!QFileInfo::exists(expectedFile)) {
        // A missing file is reported, never silently replaced by another candidate.
        const auto error = dbErrorFrom([] { AliasConfig::lookup(alias); });
        QVERIFY2(error, qPrintable(describe(error)));
        QVERIFY2(error->engineMessage().contains(expectedFile), qPrintable(describe(error)));
        QVERIFY2(error->engineMessage().contains(QStringLiteral("does not exist")), qPrintable(describe(error)));
        // The message must also mention the command `dbengine demo`, besides the path and the fact
        // that the file is missing.
        QVERIFY2(error->engineMessage().contains(QStringLiteral("dbengine demo")), qPrintable(describe(error)));
    }
}

void TestDbEngine::relativeDatabaseIsResolvedAgainstTheConfigurationsFolder_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("database");
    // A leading "=" marks a value to be compared as it stands. Without it "haksa" would be taken
    // for a path below the scratch folder.
    QTest::addColumn<QString>("expected"); // relative to the configuration's folder, or absolute

    QTest::newRow("file beside the configuration") << "sqlite" << "haksa.db" << "conf/haksa.db";
    QTest::newRow("file in a subfolder") << "sqlite" << "data/haksa.db" << "conf/data/haksa.db";
    QTest::newRow("dot folder") << "sqlite" << "./haksa.db" << "conf/haksa.db";
    // The configuration is in conf, so "../haksa.db" leads to conf/../haksa.db, which is haksa.db
    // in the scratch folder itself.
    QTest::newRow("parent folder") << "sqlite" << "../haksa.db" << "haksa.db";
    QTest::newRow("absolute path unchanged") << "sqlite" << "/srv/school/haksa.db" << "/srv/school/haksa.db";
    // For drivers other than sqlite the value is a name and not a path, so no folder may be put in
    // front of it.
    QTest::newRow("server database name unchanged") << "postgresql" << "haksa" << "=haksa";
    QTest::newRow("data source name unchanged") << "odbc" << "haksa_dsn" << "=haksa_dsn";
}

void TestDbEngine::relativeDatabaseIsResolvedAgainstTheConfigurationsFolder()
{
    QFETCH(QString, driver);
    QFETCH(QString, database);
    QFETCH(QString, expected);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QDir root(scratch.path());
    // Only the folder of the configuration is made, none of the databases. The lookup resolves
    // paths without asking whether the file exists; that fault is reported later, when the
    // connection is used.
    QVERIFY(root.mkpath(QStringLiteral("conf")));
    const QString config = root.filePath(QStringLiteral("conf/aliases.ini"));
    QVERIFY(writeFile(config, QStringLiteral("[haksa]\ndriver = %1\ndatabase = %2\n").arg(driver, database).toUtf8()));
    AliasConfig::setConfigFileOverride(config);

    const AliasSettings settings = AliasConfig::lookup(alias);
    QCOMPARE(settings.name, alias);
    QCOMPARE(settings.driver, driver);
    // Three ways to compare: a literal value after "=", an absolute path that must come back
    // unchanged character by character, and a relative one that is completed with the scratch
    // folder and cleaned.
    if (expected.startsWith(QLatin1Char('=')))
        QCOMPARE(settings.database, expected.mid(1));
    else if (QDir::isAbsolutePath(expected))
        QCOMPARE(settings.database, expected);
    else
        QCOMPARE(QDir::cleanPath(settings.database), QDir::cleanPath(root.filePath(expected)));
    QCOMPARE(QDir::cleanPath(settings.configFile), QDir::cleanPath(config));
}

// The relative path is resolved against the configuration's folder, not the
// working directory: the engine opens the database from elsewhere.
void TestDbEngine::relativeDatabaseOpens()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    const QDir folder(db.folder());
    QVERIFY(folder.mkdir(QStringLiteral("conf")));
    const QString config = folder.filePath(QStringLiteral("conf/aliases.ini"));
    // Seen from conf this is the database of the TestDatabase one folder up. Resolved against the
    // working directory it would lead somewhere else.
    QVERIFY(writeFile(config, "[haksa]\ndriver = sqlite\ndatabase = ../haksa.db\n"));
    AliasConfig::setConfigFileOverride(config);
    // Checks the condition the test depends on: were the two folders the same, the test would not
    // show which of them the engine uses.
    QVERIFY(QDir::currentPath() != folder.path());

    QSqlQuery query = ConnectionRegistry::connectionFor(alias).select(QStringLiteral("SELECT count(*) FROM student"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toLongLong(), db.count(QStringLiteral("SELECT count(*) FROM student")));
    query.finish();
}

void TestDbEngine::aliasOptionsBecomeTheDriversConnectOptions_data()
{
    QTest::addColumn<QString>("line");
    // Options are expected with semicolons between them, the form
    // QSqlDatabase::setConnectOptions() takes, whether the configuration separates them by commas
    // or by semicolons in quotes.
    QTest::addColumn<QString>("expected");

    QTest::newRow("none") << QString() << QString();
    QTest::newRow("one") << "options = QSQLITE_BUSY_TIMEOUT=100" << "QSQLITE_BUSY_TIMEOUT=100";
    QTest::newRow("one with blanks around") << "options =   a=1   " << "a=1";
    // The blank after the comma belongs to the separator and must not end up in front of the
    // second option's name.
    QTest::newRow("two, comma and blank") << "options = a=1, b=2" << "a=1;b=2";
    QTest::newRow("three, commas only") << "options = a=1,b=2,c=3" << "a=1;b=2;c=3";
    QTest::newRow("quoted, semicolons") << "options = \"a=1;b=2\"" << "a=1;b=2";
}

void TestDbEngine::aliasOptionsBecomeTheDriversConnectOptions()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString config = QDir(scratch.path()).filePath(QStringLiteral("aliases.ini"));
    QVERIFY(writeFile(config, QStringLiteral("[haksa]\ndriver = sqlite\ndatabase = haksa.db\n%1\n").arg(line).toUtf8()));
    AliasConfig::setConfigFileOverride(config);

    QCOMPARE(AliasConfig::lookup(alias).options, expected);
}

// ------------------------------------------------------ statements and queries

void TestDbEngine::writtenRowsAreReadBackAndSeenByOthers()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    Connection &engine = ConnectionRegistry::connectionFor(alias);
    QCOMPARE(engine.alias(), alias);

    // The column names are in reverse alphabetical order at the start, so any sorting of columns
    // on the way would show.
    engine.execute(QStringLiteral("CREATE TABLE marks (zeta integer, alpha text, mid float)"));
    engine.execute(QStringLiteral("INSERT INTO marks VALUES (1, '김민준', 3.5)"));
    // The doubled quote is SQL's way to write one quote in a literal; the value read back must be
    // it's. The NULL beside it checks that a missing number does not come back as 0.
    engine.execute(QStringLiteral("INSERT INTO marks VALUES (2, 'it''s', NULL)"));
    engine.execute(QStringLiteral("INSERT INTO marks VALUES (3, NULL, -0.25)"));

    // Written for everyone: a connection of the test's own sees the rows.
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM marks")), qint64(3));

    QSqlQuery query = engine.select(QStringLiteral("SELECT zeta, alpha, mid FROM marks ORDER BY zeta"));
    QStringList seen;
    while (query.next())
        seen << QStringLiteral("%1|%2|%3").arg(query.value(0).toString(),
                                               query.value(1).isNull() ? QStringLiteral("NULL") : query.value(1).toString(),
                                               query.value(2).isNull() ? QStringLiteral("NULL") : query.value(2).toString());
    // Ends the read. SQLite refuses to drop a table while a query on the same connection is still
    // open on it, and this test drops the table at the end.
    query.finish();
    QCOMPARE(seen, (QStringList{"1|김민준|3.5", "2|it's|NULL", "3|NULL|-0.25"}));

    engine.execute(QStringLiteral("UPDATE marks SET mid = 4 WHERE zeta = 2"));
    engine.execute(QStringLiteral("DELETE FROM marks WHERE zeta = 3"));
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM marks")), qint64(2));
    // count() returns the first value of whatever query it is given as a number, so here it reads
    // the updated value and counts nothing.
    QCOMPARE(db.count(QStringLiteral("SELECT mid FROM marks WHERE zeta = 2")), qint64(4));

    engine.execute(QStringLiteral("DROP TABLE marks"));
    QVERIFY(!db.tableExists(QStringLiteral("marks")));
}

void TestDbEngine::columnsAreNamedInTheStatementsOrder_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("star") << "SELECT * FROM marks" << QStringList{"zeta", "alpha", "mid"};
    // A result without rows still needs its headings, so the names have to come from the statement
    // and not from a first row.
    QTest::newRow("star, no rows") << "SELECT * FROM marks WHERE 0" << QStringList{"zeta", "alpha", "mid"};
    QTest::newRow("listed in another order") << "SELECT mid, zeta FROM marks" << QStringList{"mid", "zeta"};
    QTest::newRow("renamed, Korean, computed")
        << "SELECT zeta AS \"번호\", alpha AS 이름, 1 AS one FROM marks" << QStringList{"번호", "이름", "one"};
    // The join has the column SNo in both tables. The expected names are without the prefix "E.",
    // as SQLite reports them.
    QTest::newRow("the demo join") << "SELECT E.SNo, S.SName, E.Grade FROM \"Enrollment\" E "
                                      "INNER JOIN \"Student\" S ON (E.SNo = S.SNo)"
                                   << QStringList{"SNo", "SName", "Grade"};
}

void TestDbEngine::columnsAreNamedInTheStatementsOrder()
{
    QFETCH(QString, statement);
    QFETCH(QStringList, expected);

    TestDatabase db;
    QVERIFY(db.isValid());
    Connection &engine = ConnectionRegistry::connectionFor(alias);
    engine.execute(QStringLiteral("CREATE TABLE marks (zeta integer, alpha text, mid float)"));
    engine.execute(QStringLiteral("INSERT INTO marks VALUES (1, 'a', 1.5)"));

    // The names are checked twice: against the list in the data row, and against what Qt reports
    // for the plain statement. The second check notices if whatever the engine wraps around the
    // statement changes a name.
    ResultSet result(engine, statement, 10);
    QCOMPARE(result.columnNames(), expected);
    QCOMPARE(result.columnNames(), plainQuery(db.databasePath(), statement).columns);
}

void TestDbEngine::pagesMatchPlainQuery_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expectedRows");

    QTest::newRow("first row") << qint64(0) << 1 << 1;
    QTest::newRow("first page") << qint64(0) << 256 << 256;
    QTest::newRow("second page") << qint64(256) << 256 << 256;
    QTest::newRow("middle") << qint64(437) << 100 << 100;
    // Positions 250 to 261, with the boundary between the first two pages of 256 at position 256.
    // The rows on both sides must join without a gap or a repeat.
    QTest::newRow("across a page boundary") << qint64(250) << 12 << 12;
    // 744 + 256 = 1000, so the page is full and yet the last one.
    QTest::newRow("page ending exactly at the end") << qint64(744) << 256 << 256;
    // 768 + 256 would reach 1024, but the rows end at 1000, which leaves 232.
    QTest::newRow("last page, partial") << qint64(768) << 256 << 232;
    QTest::newRow("last row") << qint64(999) << 1 << 1;
    // The last position is 999. Reading from 1000 is no error; it gives an empty page, which is
    // how a reader going page by page finds the end.
    QTest::newRow("just past the end") << qint64(1000) << 10 << 0;
    QTest::newRow("far past the end") << qint64(1000000) << 256 << 0;
    QTest::newRow("everything") << qint64(0) << 1000 << 1000;
    QTest::newRow("more than everything") << qint64(0) << 5000 << 1000;
    QTest::newRow("count zero") << qint64(10) << 0 << 0;
}

void TestDbEngine::pagesMatchPlainQuery()
{
    QFETCH(qint64, start);
    QFETCH(int, count);
    QFETCH(int, expectedRows);

    TestDatabase db;
    QVERIFY(db.isValid());
    Connection &engine = ConnectionRegistry::connectionFor(alias);
    makeNumbers(engine);
    const PlainResult plain = plainQuery(db.databasePath(), numbersQuery);
    QVERIFY2(plain.error.isEmpty(), qPrintable(plain.error));
    QCOMPARE(int(plain.rows.size()), numbersCount);

    // The first 256 rows are read when the result is opened and are not taken here. Pages that
    // start at 0 must contain them all the same.
    ResultSet result(engine, numbersQuery, 256);
    const std::vector<ResultRow> page = result.rows(start, count);
    QCOMPARE(int(page.size()), expectedRows);
    QCOMPARE(rendered(page), rendered(slice(plain.rows, start, count)));
    QVERIFY(page == slice(plain.rows, start, count)); // the values themselves, types included
    // Asked after the page was read, also after pages past the end or of no rows: none of them may
    // change the count.
    QCOMPARE(result.rowCount(), qint64(numbersCount));
}

void TestDbEngine::pagesReadOneAfterAnotherGiveEveryRowOnce_data()
{
    QTest::addColumn<int>("pageSize");
    // Sizes around the special cases for 1000 rows: 7 leaves a last page of 6, 256 one of 232, 999
    // one of a single row, 1000 fits exactly and so needs one more, empty read to find the end,
    // and 1001 has everything in the first rows.
    for (int size : {1, 7, 255, 256, 999, 1000, 1001})
        QTest::newRow(qPrintable(QStringLiteral("pages of %1").arg(size))) << size;
}

void TestDbEngine::pagesReadOneAfterAnotherGiveEveryRowOnce()
{
    QFETCH(int, pageSize);

    TestDatabase db;
    QVERIFY(db.isValid());
    Connection &engine = ConnectionRegistry::connectionFor(alias);
    makeNumbers(engine);
    const PlainResult plain = plainQuery(db.databasePath(), numbersQuery);
    QVERIFY2(plain.error.isEmpty(), qPrintable(plain.error));

    ResultSet result(engine, numbersQuery, pageSize);
    // The first page comes from the rows read at opening, all others from rows(). Each starts at
    // the number of rows collected so far, so a page that repeats or skips rows puts all later
    // ones out of step.
    std::vector<ResultRow> all = result.takeFirstRows();
    QCOMPARE(int(all.size()), std::min(pageSize, numbersCount));
    int reads = 0;
    for (;;) {
        const std::vector<ResultRow> page = result.rows(qint64(all.size()), pageSize);
        ++reads;
        QVERIFY(int(page.size()) <= pageSize);
        if (page.empty())
            break;
        // Either the page is full, or together with the earlier ones it completes the 1000 rows. A
        // short page in the middle would make a caller believe that the result ends there.
        QVERIFY2(int(page.size()) == pageSize || int(all.size() + page.size()) == numbersCount,
                 "only the last page may be short");
        all.insert(all.end(), page.begin(), page.end());
        // Keeps the loop from running for ever if rows() should return the last rows again and
        // again. With pages of 1 the right number is 1000 reads: 999 with a row and the empty one.
        QVERIFY(reads <= numbersCount + 1);
    }
    // The text form is compared first because it shows which row differs; the comparison after it
    // adds the types, which the text hides.
    QCOMPARE(rendered(all), rendered(plain.rows));
    QVERIFY(all == plain.rows);
}

void TestDbEngine::firstRowsAreHandedOverOnce_data()
{
    QTest::addColumn<int>("firstRows");
    QTest::addColumn<int>("expectedRows");

    // Opening with no first rows is allowed. The columns and the count must be known nevertheless,
    // which the test checks for this row too.
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("a page") << 256 << 256;
    QTest::newRow("all") << 1000 << 1000;
    QTest::newRow("more than all") << 4096 << 1000;
}

void TestDbEngine::firstRowsAreHandedOverOnce()
{
    QFETCH(int, firstRows);
    QFETCH(int, expectedRows);

    TestDatabase db;
    QVERIFY(db.isValid());
    Connection &engine = ConnectionRegistry::connectionFor(alias);
    makeNumbers(engine);
    const PlainResult plain = plainQuery(db.databasePath(), numbersQuery);
    QVERIFY2(plain.error.isEmpty(), qPrintable(plain.error));

    ResultSet result(engine, numbersQuery, firstRows);
    QCOMPARE(result.columnNames(), (QStringList{"n", "label", "half"}));
    const std::vector<ResultRow> first = result.takeFirstRows();
    QCOMPARE(int(first.size()), expectedRows);
    QCOMPARE(rendered(first), rendered(slice(plain.rows, 0, firstRows)));
    // The second call finds nothing, so a caller that needs the rows again must read them with
    // rows(0, n).
    QVERIFY(result.takeFirstRows().empty()); // handed over once
    QCOMPARE(result.rowCount(), qint64(numbersCount));
}

void TestDbEngine::lastRowsComeWithTheCount_data()
{
    QTest::addColumn<qint64>("alignment");
    QTest::addColumn<int>("count");
    // The last rows begin at total - count, rounded down to a multiple of the alignment, so that
    // they fit a reader's page grid. For 100 of 1000 rows and pages of 256 that is 900, rounded
    // down to 768.
    QTest::addColumn<qint64>("expectedStart");

    QTest::newRow("last 100, pages of 256") << qint64(256) << 100 << qint64(768);
    // 1000 - 232 = 768 is already a multiple of 256 and stays as it is.
    QTest::newRow("last 232, pages of 256") << qint64(256) << 232 << qint64(768);
    // One row more: 1000 - 233 = 767 lies in the page before, so the start drops by a whole page
    // to 512.
    QTest::newRow("last 233, pages of 256") << qint64(256) << 233 << qint64(512);
    // An alignment of 0 means no rounding; the start is exactly 1000 - 100.
    QTest::newRow("last 100, unaligned") << qint64(0) << 100 << qint64(900);
    QTest::newRow("last row, rows of 1") << qint64(1) << 1 << qint64(999);
    // 1000 - 5000 would be negative, so the start is held at 0 and the whole result comes back.
    QTest::newRow("more than all") << qint64(256) << 5000 << qint64(0);
}

// The count and the last rows read together equal the plain query's.
void TestDbEngine::lastRowsComeWithTheCount()
{
    QFETCH(qint64, alignment);
    QFETCH(int, count);
    QFETCH(qint64, expectedStart);

    TestDatabase db;
    QVERIFY(db.isValid());
    Connection &engine = ConnectionRegistry::connectionFor(alias);
    makeNumbers(engine);
    const PlainResult plain = plainQuery(db.databasePath(), numbersQuery);
    QVERIFY2(plain.error.isEmpty(), qPrintable(plain.error));

    ResultSet result(engine, numbersQuery, 256);
    const ResultSet::Tail tail = result.tail(alignment, count);
    QCOMPARE(tail.rowCount, qint64(numbersCount));
    QCOMPARE(tail.start, expectedStart);
    // Compared up to the end of the result and not for `count` rows, because rounding the start
    // down makes the tail longer than asked: 232 rows from 768 on where 100 were wanted.
    QCOMPARE(rendered(tail.rows), rendered(slice(plain.rows, expectedStart, numbersCount)));

    // The reading mapping is gone again afterwards.
    QSqlQuery mapping = engine.select(QStringLiteral("PRAGMA mmap_size"));
    QVERIFY(mapping.next());
    QCOMPARE(mapping.value(0).toLongLong(), qint64(0));
    mapping.finish();
}

void TestDbEngine::tailFollowsTheStatementsOrder_data()
{
    QTest::addColumn<QString>("statement");

    QTest::newRow("whole table") << "SELECT * FROM shuffled";
    QTest::newRow("filtered") << "SELECT * FROM shuffled WHERE v % 3 = 0";
    // The word stands in a literal and sorts nothing. A search of the text for ORDER must not lead
    // to wrong rows here, whichever way of reading it chooses.
    QTest::newRow("ORDER only in a literal") << "SELECT *, 'ORDER' AS word FROM shuffled";
    // SQLite can answer this from the index of the text key and then gives the rows in key order.
    // Reading the table backwards by rowid would give other last rows.
    QTest::newRow("covering index") << "SELECT k FROM shuffled";
    QTest::newRow("ordered by rowid") << "SELECT * FROM shuffled ORDER BY rowid";
    QTest::newRow("ordered by key") << "SELECT * FROM shuffled ORDER BY k DESC";
    QTest::newRow("join") << "SELECT a.k, b.v FROM shuffled a JOIN shuffled b ON a.k = b.k";
    QTest::newRow("without rowid") << "SELECT * FROM keyed";
    QTest::newRow("distinct") << "SELECT DISTINCT v % 50 FROM shuffled";
    // The result ends at the 700th row, not at the end of the table. Simply turning the reading
    // round would take the last 700 rows of the table instead of the first.
    QTest::newRow("limited") << "SELECT * FROM shuffled LIMIT 700";
}

// Whichever way the engine reads the last rows (backwards through the table,
// or counting and skipping), they are those the plain query ends with.
void TestDbEngine::tailFollowsTheStatementsOrder()
{
    QFETCH(QString, statement);

    TestDatabase db;
    QVERIFY(db.isValid());
    Connection &engine = ConnectionRegistry::connectionFor(alias);
    // Rows inserted out of key order, so table order, key order and index order all differ.
    const QString shuffledRows = QStringLiteral(
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000) "
        "SELECT printf('k%04d', (x * 379) % 1000), x FROM c");
    // 379 and 1000 have no common factor, so the 1000 keys are all different: k0379, k0758, k0137
    // and so on. The text key gets an index of its own, while the table itself stays in the order
    // of insertion; the WITHOUT ROWID table below is stored in key order.
    engine.execute(QStringLiteral("CREATE TABLE shuffled (k text PRIMARY KEY, v integer)"));
    engine.execute(QStringLiteral("INSERT INTO shuffled (k, v) ") + shuffledRows);
    engine.execute(QStringLiteral("CREATE TABLE keyed (k text PRIMARY KEY, v integer) WITHOUT ROWID"));
    engine.execute(QStringLiteral("INSERT INTO keyed (k, v) ") + shuffledRows);
    const PlainResult plain = plainQuery(db.databasePath(), statement);
    QVERIFY2(plain.error.isEmpty(), qPrintable(plain.error));

    ResultSet result(engine, statement, 256);
    const ResultSet::Tail tail = result.tail(256, 100);
    QCOMPARE(tail.rowCount, qint64(plain.rows.size()));
    // The start is taken from the answer, since the number of rows differs by statement. For the
    // limited one it is 700 - 100 = 600, rounded down to 512.
    QCOMPARE(rendered(tail.rows), rendered(slice(plain.rows, tail.start, int(plain.rows.size()))));

    // The connection reads forwards again afterwards.
    QSqlQuery reversed = engine.select(QStringLiteral("PRAGMA reverse_unordered_selects"));
    // This setting makes SQLite return rows without an ORDER BY in reverse. It holds for the whole
    // connection, so left switched on it would turn round every later query on the alias.
    QVERIFY(reversed.next());
    QCOMPARE(reversed.value(0).toInt(), 0);
    reversed.finish();
    // The same result object must still read from the front after its tail has been read.
    QCOMPARE(rendered(result.rows(0, 5)), rendered(slice(plain.rows, 0, 5)));
}

void TestDbEngine::countAgreesWithThePlainQuery_data()
{
    QTest::addColumn<QString>("statement");

    QTest::newRow("all") << numbersQuery;
    QTest::newRow("filtered") << "SELECT * FROM numbers WHERE n % 7 = 0";
    QTest::newRow("empty") << "SELECT * FROM numbers WHERE n < 0";
    // The count is that of the result's rows, not of the table's: this statement has one row, the
    // grouped one ten, the limited one fifty.
    QTest::newRow("aggregate") << "SELECT count(*) FROM numbers";
    QTest::newRow("grouped") << "SELECT n % 10 AS digit, count(*) FROM numbers GROUP BY digit";
    QTest::newRow("limited") << "SELECT * FROM numbers ORDER BY n LIMIT 50";
    QTest::newRow("demo join") << "SELECT * FROM \"Enrollment\" E INNER JOIN \"Student\" S ON (E.SNo = S.SNo)";
}

void TestDbEngine::countAgreesWithThePlainQuery()
{
    QFETCH(QString, statement);

    TestDatabase db;
    QVERIFY(db.isValid());
    Connection &engine = ConnectionRegistry::connectionFor(alias);
    makeNumbers(engine);
    const PlainResult plain = plainQuery(db.databasePath(), statement);
    QVERIFY2(plain.error.isEmpty(), qPrintable(plain.error));

    ResultSet result(engine, statement, 16);
    QCOMPARE(result.rowCount(), qint64(plain.rows.size()));
    // 5000 is more than the 1000 rows of the generated table, so one read covers the whole result
    // and is cut at its end.
    QCOMPARE(rendered(result.rows(0, 5000)), rendered(plain.rows));
}

void TestDbEngine::pagesAnywhereHoldThePlainQuerysRows_data()
{
    QTest::addColumn<QString>("statement");
    // Whether the engine can find a page by the rowid of its rows. This is expected only where the
    // result is one whole table in rowid order; a filter, sort, join, view or aggregate breaks the
    // link between rowid and position.
    QTest::addColumn<bool>("indexed");
    QTest::addColumn<bool>("dense"); // rowids without a gap: known everywhere once counted

    QTest::newRow("whole table") << "SELECT * FROM gapped" << true << false;
    // The same table as above, written with other case, in quotes and with a semicolon.
    // Recognizing the plain form must not depend on the exact spelling.
    QTest::newRow("some columns, quoted table, upper case") << "select v, k from \"GAPPED\";" << true << false;
    QTest::newRow("filtered") << "SELECT * FROM gapped WHERE v % 3 = 0" << false << false;
    QTest::newRow("ordered") << "SELECT * FROM gapped ORDER BY k" << false << false;
    // Has no filter or sort and still gets no index of positions, since the rows come in the order
    // of the index on k and not by rowid.
    QTest::newRow("covering index") << "SELECT k FROM gapped" << false << false;
    QTest::newRow("aggregate") << "SELECT count(*) FROM gapped" << false << false;
    QTest::newRow("view") << "SELECT * FROM gapped_view" << false << false;
    QTest::newRow("without rowid") << "SELECT * FROM keyed" << false << false;
    // An ordinary column called rowid hides the real one under that name, and here it holds texts.
    // The engine must still place the rows by the real rowid. They were inserted into a new table
    // one after another, so there is no gap.
    QTest::newRow("column named rowid") << "SELECT * FROM own_rowid" << true << true;
    QTest::newRow("join") << "SELECT a.k, b.v FROM gapped a JOIN gapped b ON a.k = b.k" << false << false;
    QTest::newRow("rowids without a gap, from below zero") << "SELECT * FROM shifted" << true << true;
    // The smallest case that is not dense: only the very last row is out of step, so checking the
    // beginning or the middle of the table would not notice it.
    QTest::newRow("one gap at the very end") << "SELECT * FROM last_gap" << true << false;
}

// Pages read at any place, before and after the count, are the rows a plain
// query has there, whether or not the statement gets an index of positions.
void TestDbEngine::pagesAnywhereHoldThePlainQuerysRows()
{
    QFETCH(QString, statement);
    QFETCH(bool, indexed);
    QFETCH(bool, dense);

    TestDatabase db;
    QVERIFY(db.isValid());
    Connection &engine = ConnectionRegistry::connectionFor(alias);
    makeGappedTable(engine, 20000);
    engine.execute(QStringLiteral("CREATE VIEW gapped_view AS SELECT * FROM gapped WHERE v % 2 = 0"));
    engine.execute(QStringLiteral("CREATE TABLE keyed (k text PRIMARY KEY, v integer) WITHOUT ROWID"));
    engine.execute(QStringLiteral("INSERT INTO keyed SELECT k, v FROM gapped"));
    engine.execute(QStringLiteral("CREATE TABLE own_rowid (rowid text, v integer)"));
    engine.execute(QStringLiteral("INSERT INTO own_rowid SELECT k, v FROM gapped"));
    engine.execute(QStringLiteral("CREATE TABLE shifted (k text, v integer)"));
    // row_number() runs from 1 to 20000, so the rowids go from -8999 to 11000 without a gap. An
    // index that takes 0 or 1 as the first rowid would fail on this table.
    engine.execute(QStringLiteral("INSERT INTO shifted (rowid, k, v) SELECT row_number() OVER (ORDER BY rowid) - 9000, k, v FROM gapped"));
    engine.execute(QStringLiteral("CREATE TABLE last_gap (k text, v integer)"));
    engine.execute(QStringLiteral("INSERT INTO last_gap (k, v) SELECT k, v FROM gapped ORDER BY rowid"));
    // Moves the last row from rowid 20000 to 20001. The gap is then just before the last row.
    engine.execute(QStringLiteral("UPDATE last_gap SET rowid = rowid + 1 WHERE rowid = (SELECT max(rowid) FROM last_gap)"));
    const PlainResult plain = plainQuery(db.databasePath(), statement);
    QVERIFY2(plain.error.isEmpty(), qPrintable(plain.error));
    const qint64 total = qint64(plain.rows.size());

    {
        // The block closes this result before the next one is opened on the same connection below,
        // so the second starts fresh, with no positions known yet.
        ResultSet result(engine, statement, 256);
        QVERIFY(result.holdsSnapshot());
        // The positions lie on both sides of multiples of 4096, at both ends, in the middle and
        // past the end. qMax() keeps them from turning negative for short results: the aggregate
        // has a single row, and total - 300 would be -299.
        const std::vector<qint64> places = {0,    1,    4095,  4096, 4097,      9000,  8191,         8192,
                                            12289, 100, qMax<qint64>(0, total - 1), qMax<qint64>(0, total - 300),
                                            total / 2, total, total + 5000, 3};
        // Far places first (the index grows to reach them), then back and forth.
        for (const qint64 start : places) {
            const std::vector<ResultRow> page = result.rows(start, 300);
            // Places past the end are meant to be there: slice() gives no rows for them, and the
            // engine must do the same for a result whose count it has not been asked for yet.
            QCOMPARE(rendered(page), rendered(slice(plain.rows, start, 300)));
    }
    QCOMPARE(result.rowCount(), total);
    // Without a usable rowid no positions may be indexed at all; with one, the reads above must
    // have left some behind.
    QCOMPARE(ResultSetInspector::indexedPositions(result) > 0, indexed);
    // Pages found by their place are read a few rows at a time; the others in larger reads.
    QCOMPARE(result.rowsPerRead(), indexed ? ResultSet::RowsPerReadByPlace : ResultSet::RowsPerReadByOffset);
    // The same places again, now that the count is known and, where there is one, the index has
    // grown. The answers must not depend on how much the result has learned before.
    for (const qint64 start : places)
        QCOMPARE(rendered(result.rows(start, 7)), rendered(slice(plain.rows, start, 7)));
    const ResultSet::Tail tail = result.tail(256, 256);
    QCOMPARE(tail.rowCount, total);
    QCOMPARE(rendered(tail.rows), rendered(slice(plain.rows, tail.start, int(total))));
    }

    // The count first on a fresh result, then the last rows: the index reaches the end.
    ResultSet counted(engine, statement, 1);
    QCOMPARE(counted.rowCount(), total);
    // On rowids without a gap the count alone places every row, so all positions are known at
    // once. With a gap only part of them is, and without an index the number is 0.
    QCOMPARE(ResultSetInspector::indexedPositions(counted) == total, dense);
    const qint64 nearEnd = qMax<qint64>(0, total - 5);
    QCOMPARE(rendered(counted.rows(nearEnd, 50)), rendered(slice(plain.rows, nearEnd, 50)));
    // The read near the end must have extended the index that far, instead of finding the rows by
    // skipping over all those before them.
    if (indexed)
        QVERIFY(ResultSetInspector::indexedPositions(counted) >= nearEnd);
    QCOMPARE(rendered(counted.rows(total / 3, 50)), rendered(slice(plain.rows, total / 3, 50)));
}

void TestDbEngine::oneStateWhileOthersWrite_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("countFirst"); // on rowids without a gap, the count places every row

    QTest::newRow("whole table (position index)") << "SELECT * FROM gapped" << false;
    QTest::newRow("whole table counted first (rowids without a gap)") << "SELECT * FROM gapped" << true;
    QTest::newRow("ordered") << "SELECT * FROM gapped ORDER BY k DESC" << false;
    QTest::newRow("filtered") << "SELECT k, v FROM gapped WHERE v % 2 = 1" << false;
}

// Another process inserts and deletes rows between every two page reads
// without waiting; the result still shows exactly the rows of the moment it
// was opened, and its count agrees with them.
void TestDbEngine::oneStateWhileOthersWrite()
{
    QFETCH(QString, statement);
    QFETCH(bool, countFirst);

    TestDatabase db;
    QVERIFY(db.isValid());
    Connection &engine = ConnectionRegistry::connectionFor(alias);
    makeGappedTable(engine, 6000);
    // CREATE TABLE AS gives new rowids from 1 upwards in the order of the select. That closes the
    // gaps, and the table then takes the old name so that the statement and the other process's
    // writes fit both cases.
    if (countFirst) { // the same rows under rowids 1, 2, 3, ...
        engine.execute(QStringLiteral("CREATE TABLE renumbered AS SELECT k, v FROM gapped ORDER BY rowid"));
        engine.execute(QStringLiteral("DROP TABLE gapped"));
        engine.execute(QStringLiteral("ALTER TABLE renumbered RENAME TO gapped"));
    }
    // Taken before the result is opened and before the first write from outside; everything the
    // result shows later is measured against it.
    const PlainResult before = plainQuery(db.databasePath(), statement);
    QVERIFY2(before.error.isEmpty(), qPrintable(before.error));

    const int pageSize = 500;
    {
        ResultSet result(engine, statement, pageSize);
        QVERIFY(result.holdsSnapshot());
        if (countFirst) {
            QCOMPARE(result.rowCount(), qint64(before.rows.size()));
            // Confirms that this row of the data really tests the case meant: all rows are placed
            // by the count, before anyone else has written.
            QCOMPARE(ResultSetInspector::indexedPositions(result), qint64(before.rows.size()));
        }
        std::vector<ResultRow> seen = result.takeFirstRows();
        for (int step = 0;; ++step) {
            // Each step removes the 300 rows at the front and adds 202 at the end, so in the live
            // table every position shifts. The step number and the added letter 'a' give new keys
            // and avoid a clash with the UNIQUE column.
            const QString error = writeFromAnotherProcess(
                db.databasePath(),
                QStringLiteral("DELETE FROM gapped WHERE rowid IN (SELECT rowid FROM gapped ORDER BY rowid LIMIT 300);"
                               "INSERT INTO gapped (k, v) SELECT 'a' || k, v FROM gapped ORDER BY rowid DESC LIMIT 200;"
                               "INSERT INTO gapped (k, v) VALUES ('new%1', 1), ('zzz%1', 2);")
                    .arg(step));
            // The other process does not wait, so a lock held by the open result would show here
            // as an error. With the write-ahead log a reader and a writer do not block each other.
            QVERIFY2(error.isEmpty(), qPrintable(error));
            // Read right after the write. Without the snapshot this page would start about a
            // hundred rows off from the one before.
            const std::vector<ResultRow> page = result.rows(qint64(seen.size()), pageSize);
            if (page.empty())
                break;
            seen.insert(seen.end(), page.begin(), page.end());
    }
    QCOMPARE(rendered(seen), rendered(before.rows));
    QCOMPARE(result.rowCount(), qint64(before.rows.size()));
    const ResultSet::Tail tail = result.tail(pageSize, pageSize);
    QCOMPARE(tail.rowCount, qint64(before.rows.size()));
    // The tail holds at least 500 rows and, after rounding the start down to a multiple of 500,
    // fewer than 1000, so twice the page size covers it. For 6001 rows it starts at 5500 and has
    // 501 rows.
    QCOMPARE(rendered(tail.rows), rendered(slice(before.rows, tail.start, pageSize * 2)));
    }

    // What the others wrote is there for the next result.
    const PlainResult after = plainQuery(db.databasePath(), statement);
    // Makes sure the writes had an effect on this statement at all; if they had none, the
    // comparisons above would prove nothing.
    QVERIFY(after.rows.size() != before.rows.size() || rendered(after.rows) != rendered(before.rows));
    ResultSet next(engine, statement, 10);
    QCOMPARE(next.rowCount(), qint64(after.rows.size()));
}

// The commands close their query before they write: by then the read
// transaction is over, so their writes are committed at once and nothing
// waits on the result's snapshot.
void TestDbEngine::closingEndsTheSnapshot()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    Connection &engine = ConnectionRegistry::connectionFor(alias);
    makeGappedTable(engine, 3000);
    {
        // The end of this block is what is tested: destroying the result must end its read
        // transaction, with no other call needed.
        ResultSet result(engine, QStringLiteral("SELECT * FROM gapped"), 256);
        QVERIFY(result.holdsSnapshot());
        QCOMPARE(result.rowCount(), db.count(QStringLiteral("SELECT count(*) FROM gapped")));
    }
    engine.execute(QStringLiteral("CREATE TABLE made_after (n integer)"));
    engine.execute(QStringLiteral("INSERT INTO made_after VALUES (1)"));
    // Seen by another process at once: committed, not inside a transaction left open.
    QVERIFY(db.tableExists(QStringLiteral("made_after")));
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM made_after")), qint64(1));
    // The other process gives up at once on a lock, so its success shows that the engine's
    // connection has no transaction open any more.
    QCOMPARE(writeFromAnotherProcess(db.databasePath(), QStringLiteral("DROP TABLE made_after;")), QString());
    engine.execute(QStringLiteral("DROP TABLE gapped"));
    QVERIFY(!db.tableExists(QStringLiteral("gapped")));
}

// A statement that may write, run while a result is open on the same
// connection, ends the result's snapshot first: the write is committed at
// once, and the result reads on without one.
void TestDbEngine::writeOnTheSameConnectionEndsTheSnapshot()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    Connection &engine = ConnectionRegistry::connectionFor(alias);
    makeGappedTable(engine, 9000);
    const QString statement = QStringLiteral("SELECT * FROM gapped");
    ResultSet result(engine, statement, 256);
    // Reading far into the table makes the index of positions grow, so that there is something to
    // discard when the write comes.
    QCOMPARE(result.rows(8000, 10).size(), size_t(10));
    QVERIFY(ResultSetInspector::indexedPositions(result) > 0);

    // Removes 1713 of the rows, all at the front; each remaining row moves up by that many
    // positions. The places noted before are wrong from this moment.
    engine.execute(QStringLiteral("DELETE FROM gapped WHERE rowid < 2000"));
    // Succeeds without waiting only if the engine's delete was committed at once and not left
    // inside the result's transaction.
    QCOMPARE(writeFromAnotherProcess(db.databasePath(), QStringLiteral("INSERT INTO gapped (k, v) VALUES ('x', 1);")),
             QString());
    QVERIFY(!result.holdsSnapshot());
    // Keeping the old positions would give wrong pages without any error, so none may be left.
    // From here on the result counts its way to a page, in the larger reads that go with that.
    QCOMPARE(ResultSetInspector::indexedPositions(result), qint64(0));
    QCOMPARE(result.rowsPerRead(), ResultSet::RowsPerReadByOffset);
    const PlainResult now = plainQuery(db.databasePath(), statement);
    QCOMPARE(rendered(result.rows(1000, 300)), rendered(slice(now.rows, 1000, 300)));
    QCOMPARE(result.rowCount(), qint64(now.rows.size()));
}

// With a rollback journal a held read would keep every writer out, so no
// snapshot is held and another process writes while a result is open. The
// rowids still find every page by its place: the result notices each commit
// of the other process (the file's data_version), begins a new stretch, and
// counts and places its rows again, so every page is right.
void TestDbEngine::rollbackJournalKeepsWritersFree()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    // Set before the engine connects, so that its connection finds the file in this mode from the
    // beginning.
    db.exec(QStringLiteral("PRAGMA journal_mode = DELETE"));
    Connection &engine = ConnectionRegistry::connectionFor(alias);
    makeGappedTable(engine, 12000);
    const QString statement = QStringLiteral("SELECT * FROM gapped");
    ResultSet result(engine, statement, 256);
    QVERIFY(!result.holdsSnapshot());
    // The three writes shift positions at the front, add rows at the end and take out single rows
    // there. The last one hits only rows added by the second, because makeGappedTable has already
    // deleted those with this remainder.
    const QStringList writes = {QStringLiteral("DELETE FROM gapped WHERE rowid < 100;"),
                                QStringLiteral("INSERT INTO gapped (k, v) SELECT k || 'x', v FROM gapped WHERE rowid % 50 = 0;"),
                                QStringLiteral("DELETE FROM gapped WHERE rowid % 7 = 3;")};
    for (const QString &write : writes) {
        // Noted before the write. The number must have grown once the result has noticed the other
        // commit, which tells a user of the result that pages read earlier no longer fit.
        const quint64 stretch = result.stretch();
        QCOMPARE(writeFromAnotherProcess(db.databasePath(), write), QString());
        const PlainResult now = plainQuery(db.databasePath(), statement);
        const qint64 total = qint64(now.rows.size());
        // This call is the first use of the result after the write, so it has to notice the change
        // by itself and may not answer with the count it knew.
        QCOMPARE(result.rowCount(), total);
        QVERIFY(result.stretch() > stretch);
        for (const qint64 start : {qint64(2000), total - 20, qint64(5), total / 2, qint64(9000)})
            QCOMPARE(rendered(result.rows(start, 300)), rendered(slice(now.rows, start, 300)));
    }
    // After all three writes the positions must be indexed again. Dropping the index for good
    // would still give right pages, but by the slower way of skipping.
    QVERIFY(ResultSetInspector::indexedPositions(result) > 0);
    QCOMPARE(result.rowsPerRead(), ResultSet::RowsPerReadByPlace);
}

void TestDbEngine::trailingTerminatorsLeaveTheResultAsItIs_data()
{
    // Appended to a statement that is complete as it stands. The result must be the same with each
    // suffix as without one.
    QTest::addColumn<QString>("suffix");

    QTest::newRow("semicolon") << ";";
    QTest::newRow("semicolon, blanks and line breaks") << " ;\n\t ; \r\n";
    // A line comment runs to the end of its line. If it stayed on the statement, the closing
    // parenthesis the engine puts after it for its paging subquery would become part of the
    // comment.
    QTest::newRow("line comment") << " -- newest first";
    QTest::newRow("line comment on its own line") << "\n-- newest first\n";
    QTest::newRow("line comment holding a semicolon") << " -- newest first;";
    QTest::newRow("semicolon, then a line comment") << "; -- newest first";
    QTest::newRow("block comment") << " /* newest first */";
    QTest::newRow("semicolon, then a block comment") << ";\n/* newest first */\n";
}

void TestDbEngine::trailingTerminatorsLeaveTheResultAsItIs()
{
    QFETCH(QString, suffix);

    TestDatabase db;
    QVERIFY(db.isValid());
    Connection &engine = ConnectionRegistry::connectionFor(alias);
    makeNumbers(engine);
    const PlainResult plain = plainQuery(db.databasePath(), numbersQuery);
    QVERIFY2(plain.error.isEmpty(), qPrintable(plain.error));

    const QString statement = numbersQuery + suffix;
    // An optional, so that the result can be made inside the lambda that catches the error and
    // still be used after it.
    std::optional<ResultSet> result;
    const auto error = dbErrorFrom([&] { result.emplace(engine, statement, 100); });
    QVERIFY2(!error, qPrintable(describe(error)));
    QCOMPARE(result->columnNames(), plain.columns);
    QCOMPARE(rendered(result->takeFirstRows()), rendered(slice(plain.rows, 0, 100)));
    // 900 + 256 passes the end, so 100 rows come back. This page goes through the engine's paging
    // and so checks the cut statement there as well, not just for the first rows.
    QCOMPARE(rendered(result->rows(900, 256)), rendered(slice(plain.rows, 900, 256)));
    QCOMPARE(result->rowCount(), qint64(numbersCount));
}

void TestDbEngine::onlyTrailingTerminatorsAreCut_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing to remove") << "SELECT 1" << "SELECT 1";
    QTest::newRow("empty") << "" << "";
    // With nothing but terminators the whole text goes, and an empty text is left.
    QTest::newRow("only terminators") << " ;\n; " << "";
    QTest::newRow("semicolon") << "SELECT 1;" << "SELECT 1";
    QTest::newRow("semicolons, blanks, line breaks") << "SELECT 1 ;\r\n\t;; " << "SELECT 1";
    QTest::newRow("leading text kept") << "  SELECT 1;" << "  SELECT 1";
    QTest::newRow("semicolon inside a literal kept") << "SELECT ';'" << "SELECT ';'";
    QTest::newRow("semicolon inside an identifier kept") << "SELECT 1 AS \";\"" << "SELECT 1 AS \";\"";
    QTest::newRow("line comment") << "SELECT 1 -- done" << "SELECT 1";
    QTest::newRow("semicolon before a line comment") << "SELECT 1; -- done" << "SELECT 1";
    QTest::newRow("semicolon before a block comment") << "SELECT 1;\n/* done */\n" << "SELECT 1";
    QTest::newRow("comments and semicolons mixed") << "SELECT 1 /* a */ ; -- b;\n; /* c */ \n" << "SELECT 1";
    // An unfinished block comment reaches to the end of the text, so it counts as trailing and is
    // cut.
    QTest::newRow("unterminated block comment") << "SELECT 1; /* done" << "SELECT 1";
    // The first comment has code after it and so is not trailing. Its line break must stay too, or
    // the "+ 2" would become part of the comment.
    QTest::newRow("comment inside kept") << "SELECT 1 -- one\n + 2; -- three" << "SELECT 1 -- one\n + 2";
    QTest::newRow("comment markers inside a literal kept") << "SELECT '--;'" << "SELECT '--;'";
    QTest::newRow("comment markers inside an identifier kept") << "SELECT 1 AS \"/*;\"" << "SELECT 1 AS \"/*;\"";
    QTest::newRow("comment markers inside brackets kept") << "SELECT 1 AS [--]" << "SELECT 1 AS [--]";
    // The doubled quote does not end the literal, so the first semicolon belongs to its text and
    // only the one after the closing quote is cut. Looking backwards from the end without knowing
    // where literals begin could not decide this.
    QTest::newRow("literal ending the statement") << "SELECT 'a'';' ;" << "SELECT 'a'';'";
    // Two statements stay two statements. Only the last semicolon is removed; the one between them
    // has text after it.
    QTest::newRow("inner semicolon kept") << "SELECT 1; SELECT 2;" << "SELECT 1; SELECT 2";
}

void TestDbEngine::onlyTrailingTerminatorsAreCut()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);

    QCOMPARE(SqlText::withoutTrailingTerminators(sql), expected);
}

void TestDbEngine::refusedStatementIsReportedAndChangesNothing_data()
{
    QTest::addColumn<QString>("route"); // execute | select | resultSet
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("fragment");

    QTest::newRow("execute: no such table") << "execute" << "DELETE FROM no_such_table" << "no such table: no_such_table";
    QTest::newRow("select: no such table") << "select" << "SELECT * FROM no_such_table" << "no such table: no_such_table";
    QTest::newRow("result set: no such table")
        << "resultSet" << "SELECT * FROM no_such_table" << "no such table: no_such_table";
    QTest::newRow("execute: syntax error") << "execute" << "CREATE TABEL t (a float)" << "near \"TABEL\": syntax error";
    // Inside its paging subquery the statement's error is reported where SQLite finds it.
    QTest::newRow("result set: syntax error") << "resultSet" << "SELEC * FROM student" << "syntax error";
    QTest::newRow("select: no such column") << "select" << "SELECT nonesuch FROM student" << "no such column: nonesuch";
    QTest::newRow("execute: existing table") << "execute" << "CREATE TABLE student (a float)"
                                             << "table student already exists";
    // Copies the number of an existing student, so the row is well formed and fails only on the
    // unique key.
    QTest::newRow("execute: unique constraint")
        << "execute" << "INSERT INTO student (SNo, SName) SELECT SNo, SName FROM student LIMIT 1"
        << "UNIQUE constraint failed: student.SNo";
    QTest::newRow("execute: not null constraint") << "execute" << "INSERT INTO student (SNo) VALUES (99999)"
                                                  << "NOT NULL constraint failed: student.SName";
}

void TestDbEngine::refusedStatementIsReportedAndChangesNothing()
{
    QFETCH(QString, route);
    QFETCH(QString, statement);
    QFETCH(QString, fragment);

    TestDatabase db;
    QVERIFY(db.isValid());
    Connection &engine = ConnectionRegistry::connectionFor(alias);

    const auto error = dbErrorFrom([&] {
        if (route == QLatin1String("execute")) {
            engine.execute(statement);
        } else if (route == QLatin1String("select")) {
            // The query is finished in case the statement is accepted after all; an open read
            // would otherwise disturb the checks that follow.
            QSqlQuery query = engine.select(statement);
            query.finish();
        } else {
            // Making the object is enough: the constructor already reads the first rows, so a
            // faulty statement is reported there and not at the first page.
            ResultSet result(engine, statement, 10);
        }
    });
    QVERIFY2(error, qPrintable(describe(error)));
    QVERIFY2(error->engineMessage().contains(fragment), qPrintable(describe(error)));
    QVERIFY2(error->message().contains(fragment), qPrintable(describe(error)));
    QVERIFY2(error->message().contains(alias), qPrintable(describe(error)));
    QCOMPARE(error->alias(), alias);
    // A result set runs the statement inside its own paging query, so the error carries the longer
    // text. The other two routes must report exactly what the caller passed.
    if (route == QLatin1String("resultSet"))
        QVERIFY2(error->statement().contains(statement), qPrintable(describe(error))); // inside its paging
    else
        QCOMPARE(error->statement(), statement);

    // Nothing changed, and the connection goes on working.
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM student")), qint64(32));
    // The misspelled CREATE would have made a table t; it must not exist.
    QVERIFY(!db.tableExists(QStringLiteral("t")));
    // The same connection is used again, which shows that a refused statement leaves it neither
    // closed nor stuck in a failed transaction.
    QSqlQuery query = engine.select(QStringLiteral("SELECT count(*) FROM student"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 32);
    query.finish();
}

// ---------------------------------------------------------------- registry

void TestDbEngine::oneConnectionPerAlias()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    db.writeConfig(QStringLiteral("[haksa]\ndriver = sqlite\ndatabase = haksa.db\n"
                                  "[second]\ndriver = sqlite\ndatabase = haksa.db\n"));

    Connection &first = ConnectionRegistry::connectionFor(alias);
    Connection &again = ConnectionRegistry::connectionFor(alias);
    // Addresses are compared, so a second connection with the same settings would not pass.
    QCOMPARE(&again, &first);
    Connection &second = ConnectionRegistry::connectionFor(QStringLiteral("second"));
    // Both aliases name the same file. The registry goes by the alias, not by the database, so
    // they still get separate connections.
    QVERIFY(&second != &first);
    QCOMPARE(second.alias(), QStringLiteral("second"));

    // Both are usable side by side, each with its own Qt connection.
    first.execute(QStringLiteral("CREATE TABLE one (a float)"));
    // The second connection uses the table the first has just made, which works only if each
    // statement is committed as it is executed.
    second.execute(QStringLiteral("INSERT INTO one VALUES (1)"));
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM one")), qint64(1));
    const QStringList qtConnections = QSqlDatabase::connectionNames();
    // The Qt connections are named after the alias with the prefix "dbengine:", which keeps them
    // apart from connections made by others in the same process.
    QVERIFY(qtConnections.contains(QStringLiteral("dbengine:") + alias));
    QVERIFY(qtConnections.contains(QStringLiteral("dbengine:second")));
    QCOMPARE(&ConnectionRegistry::connectionFor(alias), &first);

    // Ends the connections, so the references `first`, `again` and `second` must not be used below
    // this line.
    ConnectionRegistry::shutDown();
    // Lists by parts of the name and not by the full name, so that a helper connection the engine
    // might leave behind for an alias would be found too. It is called again further down, hence a
    // lambda.
    const auto engineConnections = [] {
        QStringList names;
        for (const QString &name : QSqlDatabase::connectionNames())
            if (name.contains(alias) || name.contains(QStringLiteral("second")))
                names << name;
        return names;
    };
    QVERIFY2(engineConnections().isEmpty(), qPrintable(engineConnections().join(", ")));

    // A new connection after the shut-down works and is kept again.
    Connection &reopened = ConnectionRegistry::connectionFor(alias);
    reopened.execute(QStringLiteral("INSERT INTO one VALUES (2)"));
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM one")), qint64(2));
    QCOMPARE(&ConnectionRegistry::connectionFor(alias), &reopened);
    // Only one alias has been used since the shut-down; the other must not come back by itself.
    QCOMPARE(engineConnections().size(), 1);
}

// The alias is read when its connection is made; a changed configuration is
// seen after the next shut-down.
void TestDbEngine::configurationReadOnceUntilShutDown()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    const QDir folder(db.folder());
    // The copy is made before the engine writes anything, so a table found in one file and not in
    // the other tells which of them the engine was connected to.
    QVERIFY(QFile::copy(db.databasePath(), folder.filePath(QStringLiteral("other.db"))));

    ConnectionRegistry::connectionFor(alias).execute(QStringLiteral("CREATE TABLE first_one (a float)"));
    QVERIFY(writeFile(db.configPath(), "[haksa]\ndriver = sqlite\ndatabase = other.db\n"));
    // The configuration already names other.db, but the registry still has the open connection and
    // must go on using it. The table has to appear in the first file.
    ConnectionRegistry::connectionFor(alias).execute(QStringLiteral("CREATE TABLE still_first (a float)"));
    QVERIFY(db.tableExists(QStringLiteral("still_first")));

    ConnectionRegistry::shutDown();
    ConnectionRegistry::connectionFor(alias).execute(QStringLiteral("CREATE TABLE in_other (a float)"));
    // Checked on both files: the new table must be missing in the old one and present in the
    // other.
    QVERIFY(!db.tableExists(QStringLiteral("in_other")));
    const PlainResult other = plainQuery(folder.filePath(QStringLiteral("other.db")),
                                         QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'in_other'"));
    QVERIFY2(other.error.isEmpty(), qPrintable(other.error));
    QCOMPARE(int(other.rows.size()), 1);
}

void TestDbEngine::failedLookupIsNotKept()
{
    TestDatabase db;
    QVERIFY(db.isValid());
    // The configuration of a new TestDatabase has no section [later], so this first lookup fails.
    // The test is about what the registry remembers of that failure, which must be nothing.
    const auto error = dbErrorFrom([] { ConnectionRegistry::connectionFor(QStringLiteral("later")); });
    QVERIFY2(error, qPrintable(describe(error)));
    QCOMPARE(error->alias(), QStringLiteral("later"));

    // Defined afterwards, without a shut-down: the next use finds it.
    QVERIFY(writeFile(db.configPath(), "[haksa]\ndriver = sqlite\ndatabase = haksa.db\n"
                                       "[later]\ndriver = sqlite\ndatabase = haksa.db\n"));
    QSqlQuery query = ConnectionRegistry::connectionFor(QStringLiteral("later"))
                          .select(QStringLiteral("SELECT count(*) FROM student"));
    QVERIFY(query.next());
    QCOMPARE(query.value(0).toInt(), 32);
    query.finish();
}

// ------------------------------------------------- empty delimited identifiers

void TestDbEngine::emptyDelimitedIdentifierIsRefusedBeforeTheDriver_data()
{
    QTest::addColumn<QString>("route"); // execute | select | resultSet
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("refused");
    // Left empty for statements that are refused or create no table.
    QTest::addColumn<QString>("createdTable"); // a table the statement makes when accepted

    // Refused: no driver ever sees them.
    QTest::newRow("create \"\"") << "execute" << "create table \"\" (a float)" << true << QString();
    QTest::newRow("create ``") << "execute" << "create table `` (a float)" << true << QString();
    QTest::newRow("create []") << "execute" << "create table [] (a float)" << true << QString();
    QTest::newRow("drop \"\"") << "execute" << "drop table \"\"" << true << QString();
    QTest::newRow("drop ``") << "execute" << "drop table ``" << true << QString();
    QTest::newRow("drop []") << "execute" << "drop table []" << true << QString();
    QTest::newRow("insert into \"\"") << "execute" << "insert into \"\" values (1)" << true << QString();
    QTest::newRow("select from \"\"") << "select" << "select * from \"\"" << true << QString();
    QTest::newRow("select from ``") << "select" << "select * from ``" << true << QString();
    QTest::newRow("select from []") << "select" << "select * from []" << true << QString();
    QTest::newRow("result set from \"\"") << "resultSet" << "select * from \"\"" << true << QString();
    QTest::newRow("result set from []") << "resultSet" << "select * from []" << true << QString();
    // The comment, the empty literal after "--" and the default value all contain quotes that mean
    // nothing. The table name between them is the one empty identifier and has to be found.
    QTest::newRow("after a comment and a literal")
        << "execute" << "/* \"x\" */ create table \"\" -- ''\n (a varchar(3) default '\"\"')" << true << QString();
    QTest::newRow("empty column name") << "execute" << "create table named (\"\" float)" << true << QString();

    // Accepted: quotes that are not an empty identifier.
    QTest::newRow("table named by one quote") << "execute" << "create table \"\"\"\" (a float)" << false << "\"";
    // Inside an identifier two quotes stand for one, so the table is called a"b. The pair in the
    // middle must not be taken for an empty name.
    QTest::newRow("table named a\"b") << "execute" << "create table \"a\"\"b\" (a float)" << false << "a\"b";
    QTest::newRow("table named by one backtick") << "execute" << "create table ```` (a float)" << false << "`";
    // In brackets the quotes are ordinary characters; the table's name is two quotes.
    QTest::newRow("brackets holding quotes") << "execute" << "create table [\"\"] (a float)" << false << "\"\"";
    QTest::newRow("quotes in a literal") << "select" << "select '\"\"' as quotes" << false << QString();
    QTest::newRow("quotes in a literal with a doubled quote")
        << "select" << "select 'it''s \"\"' as quotes" << false << QString();
    QTest::newRow("empty literal") << "select" << "select '' as blank" << false << QString();
    QTest::newRow("quotes in a line comment") << "select" << "select 1 -- \"\"" << false << QString();
    QTest::newRow("quotes in a block comment") << "select" << "select 1 /* \"\" */" << false << QString();
    QTest::newRow("brackets in a literal, result set") << "resultSet" << "select '[]' as brackets" << false << QString();
    // The same two characters that cause a refusal elsewhere are in a comment here, so the
    // statement runs and makes table x.
    QTest::newRow("create with a trailing comment")
        << "execute" << "create table \"x\" (a float) -- drop table \"\"" << false << "x";
}

void TestDbEngine::emptyDelimitedIdentifierIsRefusedBeforeTheDriver()
{
    QFETCH(QString, route);
    QFETCH(QString, statement);
    QFETCH(bool, refused);
    QFETCH(QString, createdTable);

    TestDatabase db;
    QVERIFY(db.isValid());
    // A nameless table made behind the engine's back: refused statements must leave it alone.
    db.exec(QStringLiteral("create table \"\" (a float); insert into \"\" values (7)"));
    // The nameless table has one row, so each refused statement would leave a trace if it were
    // executed: an insert would make two rows, a drop would lower this count to 0, and a create
    // would change the number of objects noted below.
    const QString namelessCount = QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ''");
    QCOMPARE(db.count(namelessCount), qint64(1));
    const qint64 objects = db.count(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    Connection &engine = ConnectionRegistry::connectionFor(alias);

    const auto error = dbErrorFrom([&] {
        if (route == QLatin1String("execute")) {
            engine.execute(statement);
        } else if (route == QLatin1String("select")) {
            QSqlQuery query = engine.select(statement);
            // A QVERIFY inside a lambda returns from the lambda only. The failure is recorded, but
            // the checks after the lambda still run.
            QVERIFY(query.next());
            query.finish();
        } else {
            ResultSet result(engine, statement, 10);
            // The one accepted statement on this route selects a single literal, so one row is the
            // whole result.
            QCOMPARE(int(result.takeFirstRows().size()), 1);
        }
    });

    if (refused) {
        QVERIFY2(error, qPrintable(describe(error)));
        QVERIFY2(error->engineMessage().contains(QStringLiteral("zero-length delimited identifier")),
                 qPrintable(describe(error)));
        QCOMPARE(error->alias(), alias);
        // The statement must be reported as the caller wrote it, also for a result set: it is
        // refused before the paging query is built around it.
        QCOMPARE(error->statement(), statement);
        // Not executed: the nameless table is still there with its row, and nothing else appeared.
        QCOMPARE(db.count(namelessCount), qint64(1));
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM \"\"")), qint64(1));
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM sqlite_master")), objects);
        QVERIFY(!db.tableExists(QStringLiteral("named")));
    } else {
        QVERIFY2(!error, qPrintable(describe(error)));
        if (!createdTable.isEmpty())
            QVERIFY2(db.tableExists(createdTable), qPrintable(createdTable));
        // Accepted statements must not have touched the nameless table either; a name such as a
        // single quote must not be mistaken for the empty one.
        QCOMPARE(db.count(namelessCount), qint64(1));
    }
}

void TestDbEngine::emptyDelimitedIdentifierIsFoundOutsideLiteralsAndComments_data()
{
    QTest::addColumn<QString>("sql");
    // The index of the opening character, counted from 0, or -1 when there is no empty identifier
    // outside literals and comments.
    QTest::addColumn<int>("position");

    QTest::newRow("empty text") << "" << -1;
    QTest::newRow("nothing quoted") << "select 1" << -1;
    QTest::newRow("only \"\"") << "\"\"" << 0;
    QTest::newRow("only ``") << "``" << 0;
    QTest::newRow("only []") << "[]" << 0;
    QTest::newRow("select from \"\"") << "select * from \"\"" << 14;
    QTest::newRow("create \"\"") << "create table \"\" (a float)" << 13;
    QTest::newRow("drop ``") << "drop table ``" << 11;
    QTest::newRow("select from []") << "select * from []" << 14;
    QTest::newRow("glued to a word") << "select x\"\"" << 8;
    // Counted in QString units and not in bytes: 7 for "select ", 2 for the Korean word, 6 for "
    // from " make 15. In UTF-8 the same place would be byte 19.
    QTest::newRow("after Korean text") << "select 학생 from \"\"" << 15;
    // Four quotes are an opening one, a doubled one that stands for a quote, and a closing one.
    // Looking for the first two neighbouring quotes would report position 0.
    QTest::newRow("one quote as a name") << "create table \"\"\"\"" << -1;
    QTest::newRow("two quotes as a name") << "\"\"\"\"\"\"" << -1;
    QTest::newRow("a\"b") << "\"a\"\"b\"" << -1;
    QTest::newRow("one backtick as a name") << "````" << -1;
    QTest::newRow("brackets holding quotes") << "[\"\"]" << -1;
    QTest::newRow("brackets holding a name") << "[a b]" << -1;
    QTest::newRow("in a literal") << "select '\"\"'" << -1;
    QTest::newRow("in a literal with a doubled quote") << "select 'it''s \"\" '" << -1;
    // The literal 'it''s' is 7 characters long, from 7 to 13; comma and blank follow, so the
    // identifier is at 16. Ending the literal at the doubled quote would put the scan out of step
    // from there on.
    QTest::newRow("after a literal") << "select 'it''s', \"\"" << 16;
    QTest::newRow("empty literal") << "select ''" << -1;
    QTest::newRow("in a line comment") << "select 1 -- \"\"" << -1;
    // The comment ends with its line, and "select" is read as code again: 6 characters for the
    // first line and 7 for "select " make 13.
    QTest::newRow("after a line comment") << "-- \"\"\nselect \"\"" << 13;
    QTest::newRow("in a block comment") << "/* \"\" */ select 1" << -1;
    QTest::newRow("after a block comment") << "/* \"\" */ \"\"" << 9;
    QTest::newRow("first of two") << "select \"\", []" << 7;
    // What begins with a quote and never ends is not an empty identifier. The scan must stop at
    // the end of the text; the error is left to the database.
    QTest::newRow("unterminated identifier") << "select \"abc" << -1;
    QTest::newRow("unterminated literal") << "select 'abc \"\"" << -1;
    QTest::newRow("unterminated block comment") << "select 1 /* \"\"" << -1;
    // A comment needs two minus signs. After a single one the scan goes on, and the pair at 11 is
    // found.
    QTest::newRow("single minus is no comment") << "select 1 - \"\"" << 11;
    QTest::newRow("single slash is no comment") << "select 1 / \"\"" << 11;
}

void TestDbEngine::emptyDelimitedIdentifierIsFoundOutsideLiteralsAndComments()
{
    QFETCH(QString, sql);
    QFETCH(int, position);

    QCOMPARE(SqlText::findEmptyDelimitedIdentifier(sql), position);
}

// ------------------------------------------------ locks and read-only databases

void TestDbEngine::writeToALockedDatabaseWaitsThenFails_data()
{
    QTest::addColumn<QString>("journalMode");

    QTest::newRow("write-ahead log") << "wal";
    QTest::newRow("rollback journal") << "delete";
}

void TestDbEngine::writeToALockedDatabaseWaitsThenFails()
{
    QFETCH(QString, journalMode);

    TestDatabase db;
    QVERIFY(db.isValid());
    db.exec(QStringLiteral("PRAGMA journal_mode=%1").arg(journalMode));
    const PlainResult mode = plainQuery(db.databasePath(), QStringLiteral("PRAGMA journal_mode"));
    QCOMPARE(rendered(mode.rows), QStringList{journalMode});

    Connection &engine = ConnectionRegistry::connectionFor(alias);
    // Connecting may itself need to read the file. Done under the lock, it could be the step that
    // waits and fails, and the test would not measure the write.
    engine.execute(QStringLiteral("SELECT 1")); // opened before the lock is taken

    const QString write = QStringLiteral("INSERT INTO student (SNo, SName) VALUES (99001, '잠김')");
    {
        WriteLock lock(db.databasePath());
        QVERIFY(lock.isHeld());

        QElapsedTimer timer;
        timer.start();
        const auto error = dbErrorFrom([&] { engine.execute(write); });
        const qint64 waited = timer.elapsed();
        QVERIFY2(error, qPrintable(describe(error)));
        QVERIFY2(error->engineMessage().contains(QStringLiteral("database is locked")), qPrintable(describe(error)));
        // The error must belong to the write itself and not to some statement the engine runs
        // around it.
        QCOMPARE(error->statement(), write);
        QCOMPARE(error->alias(), alias);
        // The bounds are wide on purpose: more than a second shows that the engine waited for the
        // lock, less than 15 that it gives up in reasonable time, also on a slow machine.
        QVERIFY2(waited > 1000, qPrintable(QStringLiteral("failed after %1 ms, without waiting").arg(waited)));
        QVERIFY2(waited < 15000, qPrintable(QStringLiteral("failed only after %1 ms").arg(waited)));

        // Asked only for the write-ahead log, where readers see the last committed state. With a
        // rollback journal the exclusive lock keeps readers out as well.
        if (journalMode == QLatin1String("wal")) {
            // Readers are not blocked by a writer.
            QSqlQuery query = engine.select(QStringLiteral("SELECT count(*) FROM student"));
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toInt(), 32);
            query.finish();
        }
        // Released explicitly, because the lock would otherwise last to the end of the block and
        // the next write would wait and fail like the first.
        lock.release();

        // The same connection writes once the lock is gone.
        engine.execute(write);
    }
    // 32 students and one more. The same row was tried twice, so 33 also shows that the failed
    // attempt left nothing behind.
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM student")), qint64(33));
}

void TestDbEngine::writeToAReadOnlyDatabaseIsRefusedWithTheReason_data()
{
    QTest::addColumn<QString>("how");         // option | protectedFile
    QTest::addColumn<QString>("journalMode"); // wal | delete

    QTest::newRow("alias option QSQLITE_OPEN_READONLY") << "option" << "wal";
    QTest::newRow("write-protected file, write-ahead log") << "protectedFile" << "wal";
    QTest::newRow("write-protected file, rollback journal") << "protectedFile" << "delete";
}

void TestDbEngine::writeToAReadOnlyDatabaseIsRefusedWithTheReason()
{
    QFETCH(QString, how);
    QFETCH(QString, journalMode);

    TestDatabase db;
    QVERIFY(db.isValid());
    db.exec(QStringLiteral("PRAGMA journal_mode=%1").arg(journalMode));
    // Read before the file is protected and compared at the very end, when the protection may
    // still be in place; reading does not need write access.
    const qint64 students = db.count(QStringLiteral("SELECT count(*) FROM student"));

    // Declared after the TestDatabase and so destroyed before it. The file must be writable, and
    // no longer immutable, when the scratch folder is removed.
    std::optional<WriteProtection> protection;
    if (how == QLatin1String("option")) {
        db.writeConfig(
            QStringLiteral("[haksa]\ndriver = sqlite\ndatabase = haksa.db\noptions = QSQLITE_OPEN_READONLY\n"));
    } else {
        protection.emplace(db.databasePath());
        // If the file can still be written, the refusals below would not come, and that would say
        // nothing about the engine.
        if (!protection->isProtected())
            SKIP_UNLESS_REQUIRED(QStringLiteral("this machine cannot write-protect a file against its owner (%1)")
                                     .arg(protection->failure()));
    }
    Connection &engine = ConnectionRegistry::connectionFor(alias);

    // An optional, so that a query without a row differs from a count of 0 when it is compared
    // below.
    std::optional<qint64> counted;
    const auto readError = dbErrorFrom([&] {
        QSqlQuery query = engine.select(QStringLiteral("SELECT count(*) FROM student"));
        if (query.next())
            counted = query.value(0).toLongLong();
        query.finish();
    });
    QVERIFY2(!readError, qPrintable(describe(readError)));
    QCOMPARE(counted, std::optional<qint64>(students));

    // One statement that changes rows and one that changes the schema; both must be refused with
    // the same explanation.
    for (const QString &write : {QStringLiteral("DELETE FROM student"), QStringLiteral("CREATE TABLE t (a float)")}) {
        const auto error = dbErrorFrom([&] { engine.execute(write); });
        QVERIFY2(error, qPrintable(describe(error)));
        QVERIFY2(error->engineMessage().contains(QStringLiteral("attempt to write a readonly database")),
                 qPrintable(describe(error)));
        // ... and why it is read-only.
        QVERIFY2(error->engineMessage().contains(QStringLiteral(" read-only")), qPrintable(describe(error)));
        // The reason must name the file, so the user knows which one to look at.
        QVERIFY2(error->engineMessage().contains(db.databasePath()), qPrintable(describe(error)));
        QCOMPARE(error->statement(), write);
        QCOMPARE(error->alias(), alias);
    }
    // Closed before the folder is searched, because an open connection in write-ahead mode may
    // have its -wal and -shm files there for good reason. What matters is what remains after it.
    ConnectionRegistry::shutDown();
    // A read-only reader leaves no journal files behind for the owner to trip over.
    QCOMPARE(QDir(db.folder()).entryList({QStringLiteral("haksa.db-*")}, QDir::Files), QStringList());
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM student")), students);
    QVERIFY(!db.tableExists(QStringLiteral("t")));
}

namespace {
// Users without an entry in the password file: setpriv needs none.
const int ownerId = 61011;
const int readerId = 65534; // nobody

struct ClientRun
{
    // One line for each statement, errors included: engine_client ends with code 0 even when a
    // statement fails, so a refused statement is found here and not in `failure`.
    QStringList lines;
    QString failure; // why the client could not run; empty when it ran
};

// Starts engine_client (copied to `folder`, which every user may enter) as
// the given user and group.
void startClientAs(QProcess &process, int id, const QString &folder, const QStringList &arguments)
{
    // The program is copied because the build folder may be closed to the other users. The first
    // call makes the copy, later ones with the same folder use it again.
    const QString program = QDir(folder).filePath(QStringLiteral("engine_client"));
    if (!QFileInfo::exists(program))
        QFile::copy(QStringLiteral(ENGINE_CLIENT_PROGRAM), program);
    // User and group are changed together and root's additional groups dropped; with one of them
    // left the client could have rights that the given user does not have.
    process.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=%1").arg(id),
                                                         QStringLiteral("--regid=%1").arg(id),
                                                         QStringLiteral("--clear-groups"), program}
                                                 + arguments);
}

// Runs engine_client to its end as the given user.
ClientRun runClientAs(int id, const QString &folder, const QStringList &arguments)
{
    QProcess process;
    startClientAs(process, id, folder, arguments);
    // A client that did not start, ran too long, crashed or returned an error code counts as a
    // failure, and its error output, with setpriv's own complaints, becomes the text.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {{}, QStringLiteral("engine_client as %1 failed: %2").arg(QString::number(id),
                                                                             QString::fromUtf8(process.readAllStandardError()))};
    // The output ends with a line break, which would give an empty last entry; skipping empty
    // parts removes it. A statement whose value is an empty text would disappear with it, so the
    // tests here query counts.
    return {QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), {}};
}
} // namespace

void TestDbEngine::readerOfAnotherUsersFileLeavesTheOwnerFreeToWrite_data()
{
    QTest::addColumn<bool>("ownerConnected"); // the owner has the database open while the reader reads

    QTest::newRow("nobody else connected") << false;
    QTest::newRow("owner connected") << true;
}

// Another user may read the owner's database (mode 644) in a folder everyone
// may write. The reader must neither leave -wal/-shm files of its own that
// keep the owner from writing, nor write without saying why it cannot.
void TestDbEngine::readerOfAnotherUsersFileLeavesTheOwnerFreeToWrite()
{
    QFETCH(bool, ownerConnected);
    if (::geteuid() != 0)
        QSKIP("needs root, to run the engine as two other users (setpriv)");

    TestDatabase source;
    QVERIFY(source.isValid());
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString folder = base.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkdir(folder));
    // QTemporaryDir makes a folder that only its owner may enter. Without these rights the other
    // users would reach neither the program nor the shared folder.
    QVERIFY(QFile::setPermissions(base.path(), QFile::permissions(base.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther));
    // Everyone may create files here, and this is what makes the case difficult: SQLite, run by
    // the reader, could put its own -wal and -shm files beside the owner's database.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    const QString database = QDir(folder).filePath(QStringLiteral("haksa.db"));
    QVERIFY(QFile::copy(source.databasePath(), database));
    QVERIFY(::chown(QFile::encodeName(database).constData(), ownerId, ownerId) == 0);
    // Only the owner may write the file itself. Reading is open to all, so the reader's query must
    // succeed and its CREATE must not.
    QVERIFY(::chmod(QFile::encodeName(database).constData(), 0644) == 0);
    const QString config = QDir(folder).filePath(QStringLiteral("aliases.ini"));
    {
        // The block closes the file, which writes out its content, before the clients read it.
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[haksa]\ndriver = sqlite\ndatabase = haksa.db\n");
    }
    QVERIFY(::chmod(QFile::encodeName(config).constData(), 0644) == 0);
    // A lambda, because the folder is looked at several times and must be read anew each time.
    const auto journalFiles = [&] { return QDir(folder).entryList({QStringLiteral("haksa.db-*")}, QDir::Files); };
    QCOMPARE(journalFiles(), QStringList());

    // The owner keeps a connection open, and with it its -wal and -shm files.
    std::optional<QProcess> owner;
    if (ownerConnected) {
        owner.emplace();
        // The CREATE makes the owner's connection write, so that the -wal and -shm files are
        // there. WAIT then keeps the connection, and the files, until the input is closed. The
        // program is put in the outer folder, outside the one that is searched for journal files.
        startClientAs(*owner, ownerId, base.path(), {config, alias, QStringLiteral("CREATE TABLE held (a float)"), QStringLiteral("WAIT")});
        QVERIFY(owner->waitForStarted());
        QByteArray said;
        // Output may arrive in pieces, so it is collected until the word is complete. The loop
        // also ends when the process exits or is silent for 30 seconds, and the check after it
        // then fails.
        while (!said.contains("WAITING") && owner->waitForReadyRead(30000))
            said += owner->readAllStandardOutput();
        QVERIFY(owner->state() == QProcess::Running);
        QVERIFY2(journalFiles().contains(QStringLiteral("haksa.db-shm")), qPrintable(journalFiles().join(' ')));
    }

    const ClientRun reader = runClientAs(readerId, base.path() , {config, alias, QStringLiteral("SELECT count(*) FROM student"),
                                                                   QStringLiteral("CREATE TABLE readers (a float)")});
    QVERIFY2(reader.failure.isEmpty(), qPrintable(reader.failure));
    QCOMPARE(reader.lines.size(), 2);
    // The expected count is read from the source and not from the shared copy, since a connection
    // opened here as root could leave files of its own in the shared folder.
    QCOMPARE(reader.lines.at(0), QString::number(source.count(QStringLiteral("SELECT count(*) FROM student"))));
    QVERIFY2(reader.lines.at(1).startsWith(QStringLiteral("ERROR: attempt to write a readonly database")), qPrintable(reader.lines.at(1)));
    QVERIFY2(reader.lines.at(1).contains(QStringLiteral("this user may not write the database file %1").arg(database)),
             qPrintable(reader.lines.at(1)));

    if (owner) {
        // Closes the client's standard input. That ends the read behind WAIT; the client then
        // shuts its connection down and exits by itself.
        owner->closeWriteChannel();
        QVERIFY(owner->waitForFinished(30000));
    }
    for (const QString &name : journalFiles()) {
        const QFileInfo journal(QDir(folder).filePath(name));
        // Files left by the owner do no harm, as the owner may write them. One that belonged to
        // the reader would keep the owner from using the database in write-ahead mode.
        QVERIFY2(journal.ownerId() == uint(ownerId), qPrintable(name + QStringLiteral(" belongs to %1").arg(journal.ownerId())));
    }

    // The real test comes last: after the reader has been there, the owner must still be able to
    // write, with a new connection.
    const ClientRun ownWrite = runClientAs(ownerId, base.path(), {config, alias, QStringLiteral("CREATE TABLE mine (a float)"),
                                                                  QStringLiteral("SELECT count(*) FROM mine")});
    QVERIFY2(ownWrite.failure.isEmpty(), qPrintable(ownWrite.failure));
    // "OK" is the answer to the CREATE and "0" the count of the new, empty table.
    QCOMPARE(ownWrite.lines, (QStringList{QStringLiteral("OK"), QStringLiteral("0")}));
}

// Provides a main() with a QCoreApplication, so the tests run without a display. The include after
// it brings in the meta-object code, which is needed because the class with Q_OBJECT is declared
// in a .cpp file and not in a header.
QTEST_GUILESS_MAIN(TestDbEngine)
#include "tst_dbengine.moc"

void TestDbEngine::aRowThatFailsIsAnErrorNotTheEnd_data()
{
    QTest::addColumn<QString>("statement");
    // The first position of the page to read, or -1 when the failing row is to be met already
    // among the first rows.
    QTest::addColumn<qint64>("start");
    // abs() of the smallest integer overflows when that row is made.
    const QString failing = QStringLiteral("SELECT n, CASE WHEN n = 300 THEN abs(-9223372036854775807 - 1) ELSE n END "
                                           "FROM numbers%1");
    QTest::newRow("first rows, in a snapshot") << failing.arg(QString()) << qint64(-1);
    // Positions 280 to 379 include position 299, where n is 300. The 19 rows before it are good,
    // so the read breaks off after it has begun to deliver.
    QTest::newRow("a page, in a snapshot") << failing.arg(QString()) << qint64(280);
    // The sort keeps the rows in the same order but prevents finding them by rowid, so the same
    // failure is met on the other way of reading.
    QTest::newRow("a page by its offset") << failing.arg(QStringLiteral(" ORDER BY n")) << qint64(280);
}

// A row that fails half-way through a read is reported, never taken for the
// end of the result (which would show a shorter table, or copy one).
void TestDbEngine::aRowThatFailsIsAnErrorNotTheEnd()
{
    QFETCH(QString, statement);
    QFETCH(qint64, start);
    TestDatabase db;
    QVERIFY(db.isValid());
    Connection &engine = ConnectionRegistry::connectionFor(alias);
    // A table of its own with n alone, instead of makeNumbers(), filled in ascending order:
    // position p holds n = p + 1.
    engine.execute(QStringLiteral("CREATE TABLE numbers AS WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                                  "FROM c WHERE n < 1000) SELECT n FROM c"));
    std::unique_ptr<ResultSet> result;
    std::vector<ResultRow> rows;
    const auto error = dbErrorFrom([&] {
        // 500 first rows reach n = 300, so the constructor has to throw. With 16 it must succeed,
        // and the error has to come from rows().
        result = std::make_unique<ResultSet>(engine, statement, start < 0 ? 500 : 16);
        if (start >= 0)
            rows = result->rows(start, 100);
    });
    // If the failing row were taken for the end, the page would return 19 rows and no error; the
    // message shows that number.
    QVERIFY2(error, qPrintable(QStringLiteral("%1 rows and no error").arg(rows.size())));
    QVERIFY2(error->message().contains(QLatin1String("integer overflow")), qPrintable(describe(error)));
}
