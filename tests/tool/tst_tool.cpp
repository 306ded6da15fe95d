// The engine's tool dbengine, run as a separate program the way a user runs
// it: in a home of its own (XDG folders in a scratch folder), against real
// SQLite files and the real PostgreSQL server of scripts/test.

#include "FirebirdScratchDatabase.h"
#include "PgTestServer.h"
#include "ServerScratchDatabase.h"
#include "TestDatabase.h"
#include "TestRequirements.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

namespace {
// What one run of the tool left behind. exitCode stays -1, with both texts empty, when the tool
// did not start, ran out of time or crashed, so a comparison with 0, 1 or 2 fails in those cases
// too.
struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
    QString all() const { return out + err; }
    // The message for a failed QVERIFY2. The three texts go into one arg() call, which replaces
    // the places in a single pass: a "%1" inside the tool's own output is left alone. That is why
    // the number is made a string first.
    QByteArray describe() const
    {
        return QStringLiteral("exit %1\n--- stdout\n%2--- stderr\n%3").arg(QString::number(exitCode), out, err).toUtf8();
    }
};

// Makes the missing folders of the path first and replaces a file that is already there. False
// when the file cannot be opened or takes fewer bytes than given.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A missing file and an empty one both give an empty array, which demoNeverOverwrites() uses: no
// configuration before and none after compare as equal. Where the difference matters, the tests
// ask QFileInfo::exists().
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray fileHash(const QString &path)
{
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256);
}

// The first value of the statement's first row, or -1 when it fails or has no row, for instance
// because the table is missing. No count is negative, so a failure never passes for an expected
// number.
qint64 sqliteCount(const QString &path, const QString &statement)
{
    return TestDatabase::withDirectConnection(path, [&](QSqlDatabase &db) {
        // Lives inside the work only: the query must be gone before withDirectConnection() closes
        // and removes the connection, and the number leaves as a plain value.
        QSqlQuery query(db);
        return query.exec(statement) && query.next() ? query.value(0).toLongLong() : qint64(-1);
    });
}

// Names of the tables, views left out. Taken before and after a check, the two lists show whether
// its scratch table is gone.
QStringList sqliteTables(const QString &path)
{
    return TestDatabase::withDirectConnection(path, [](QSqlDatabase &db) { return db.tables(); });
}

// For one statement per call, as Qt's SQLite driver runs no more than that; the changes of the
// SQLite rows below hold one each.
bool sqliteExec(const QString &path, const QString &statement)
{
    return TestDatabase::withDirectConnection(path, [&](QSqlDatabase &db) { return QSqlQuery(db).exec(statement); });
}

// One alias as text for an aliases.ini, ending in a newline so that another section can follow.
// The path is written without quotes, which suits the plain paths given here; the options line is
// left out when there are none.
QByteArray sqliteSection(const QString &name, const QString &database, const QString &options = {})
{
    QString text = QStringLiteral("[%1]\ndriver = sqlite\ndatabase = %2\n").arg(name, database);
    if (!options.isEmpty())
        text += QStringLiteral("options = %1\n").arg(options);
    return text.toUtf8();
}
} // namespace

// Each case prepares files below m_dir, starts the tool through run() and judges its exit code,
// its two output streams and the files it left. Nothing is shared between cases but the member
// m_dir, which init() renews, so they can run alone or in another order. A function ending in
// _data fills the table of rows for the test of the same name.
class ToolTest : public QObject
{
    Q_OBJECT

private:
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    // These three places follow from the XDG variables that run() sets and must change together
    // with them: XDG_CONFIG_HOME is "config", so the user's file is config/dbengine/aliases.ini
    // below the scratch folder.
    QString userConfig() const { return path(QStringLiteral("config/dbengine/aliases.ini")); }
    QString systemConfig() const { return path(QStringLiteral("etc-xdg/dbengine/aliases.ini")); }
    // Holds only while a case leaves XDG_DATA_HOME as run() sets it; demoMakesDatabaseAndAlias()
    // changes it and builds the path itself.
    QString defaultDatabase() const { return path(QStringLiteral("data/dbengine/haksa.db")); }
    ToolRun run(const QStringList &arguments, const QProcessEnvironment &extra = {}, const QByteArray &input = {}) const;
    void writeServerAlias(const ServerScratchDatabase &database) const;

    // A pointer, so that init() can put a new folder in its place; the old one is deleted with its
    // files at that moment.
    std::unique_ptr<QTemporaryDir> m_dir;

private slots:
    void init();

    void wrongUsageIsRefusedWithTheUsage_data();
    void wrongUsageIsRefusedWithTheUsage();

    void aliasesWithoutConfigurationNamesTheFileToMake();
    void aliasesListsEveryAliasWithItsFile();

    void demoMakesDatabaseAndAlias_data();
    void demoMakesDatabaseAndAlias();
    void demoNeverOverwrites_data();
    void demoNeverOverwrites();
    void demoKeepsSystemAliasesVisible();
    void demoWritesTheFileNamedByTheEnvironment();

    void checkOfAnSqliteAliasPrintsEachMissAndItsMend_data();
    void checkOfAnSqliteAliasPrintsEachMissAndItsMend();
    void checkOfAnUndefinedAliasNamesTheFileItRead();
    void checkOfAPostgresqlAliasPrintsEachMissAndItsMend_data();
    void checkOfAPostgresqlAliasPrintsEachMissAndItsMend();
    void checkOfAReadOnlyPostgresqlDatabaseSaysHowToAllowWrites();
    void checkOfAFirebirdFileMendsInFirebirdsWords_data();
    void checkOfAFirebirdFileMendsInFirebirdsWords();

    void speaksTheLanguageOfTheLocale_data();
    void speaksTheLanguageOfTheLocale();

    void aMissingEngineIsNamedWithItsPackage_data();
    void aMissingEngineIsNamedWithItsPackage();
};

// Qt Test calls this before each test function, and before each row of one with data, so that no
// row sees the configuration or database of the one before.
void ToolTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Runs the tool once and waits for its end. `extra` adds or replaces environment variables,
// `input` is what the tool finds on its standard input. It reports no failure itself: the caller
// sees it as exit code -1.
ToolRun ToolTest::run(const QStringList &arguments, const QProcessEnvironment &extra, const QByteArray &input) const
{
    // Starts from the environment of the test run, so that what the tool needs to load is found as
    // usual, and then turns each place where it could meet the developer's own files to the
    // scratch folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A variable left over from outside would send the tool to another configuration than
    // userConfig().
    environment.remove(QStringLiteral("DBENGINE_CONFIG"));
    environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), path(QStringLiteral("etc-xdg")));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), path(QStringLiteral("no-share")));
    // Comes last, so that a case's own value wins: with XDG_DATA_HOME given in `extra`, the "data"
    // folder set above no longer counts.
    environment.insert(extra);

    QProcess tool;
    tool.setProcessEnvironment(environment);
    // A file made under a relative name then lands in the scratch folder, where the test of wrong
    // usage looks for stray files.
    tool.setWorkingDirectory(m_dir->path());
    tool.start(QStringLiteral(DBENGINE_TOOL), arguments);
    ToolRun result;
    if (!tool.waitForStarted(10000))
        return result;
    tool.write(input);
    // The end of input must reach the tool: with no password to give, a prompt reads end of file
    // at once instead of waiting for the time limit below.
    tool.closeWriteChannel();
    // Two minutes at most. A tool still running then is killed when `tool` goes out of scope, and
    // the result returned is the one with exit code -1 and no output.
    if (!tool.waitForFinished(120000) || tool.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = tool.exitCode();
    result.out = QString::fromUtf8(tool.readAllStandardOutput());
    result.err = QString::fromUtf8(tool.readAllStandardError());
    return result;
}

// ---------------------------------------------------------------- usage

void ToolTest::wrongUsageIsRefusedWithTheUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no command") << QStringList();
    QTest::newRow("unknown command") << QStringList{"create"};
    QTest::newRow("check without alias") << QStringList{"check"};
    QTest::newRow("check with two aliases") << QStringList{"check", "a", "b"};
    QTest::newRow("demo with two files") << QStringList{"demo", "a.db", "b.db"};
    // An empty name is an argument given, not one left out: it must not fall back to the default
    // database.
    QTest::newRow("demo with an empty file name") << QStringList{"demo", ""};
    QTest::newRow("aliases with an argument") << QStringList{"aliases", "haksa"};
}

// The tool's exit codes as the tests expect them: 2 for a wrong command line, 1 for a command that
// was understood but refused or found something wrong, 0 for success. The usage goes to standard
// error.
void ToolTest::wrongUsageIsRefusedWithTheUsage()
{
    QFETCH(QStringList, arguments);
    const ToolRun result = run(arguments);
    QVERIFY2(result.exitCode == 2, result.describe().constData());
    QVERIFY2(result.err.contains(QLatin1String("usage: dbengine")), result.describe().constData());
    // run() names folders in the environment but makes none of them, so an entry found here came
    // from the tool.
    QVERIFY2(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty(),
             "wrong usage created files");
}

// ---------------------------------------------------------------- aliases

void ToolTest::aliasesWithoutConfigurationNamesTheFileToMake()
{
    // Having no configuration yet is no error for the listing: exit code 0, with the advice on
    // standard output. The check of an alias in the same situation fails instead, see
    // checkOfAnUndefinedAliasNamesTheFileItRead().
    const ToolRun result = run({QStringLiteral("aliases")});
    QVERIFY2(result.exitCode == 0, result.describe().constData());
    QVERIFY2(result.out.contains(userConfig()), result.describe().constData());
    QVERIFY2(result.out.contains(QLatin1String("does not exist")), result.describe().constData());
    QVERIFY2(result.out.contains(QLatin1String("dbengine demo")), result.describe().constData());
    // Naming the file to make must not make it.
    QVERIFY(!QFileInfo::exists(userConfig()));
}

void ToolTest::aliasesListsEveryAliasWithItsFile()
{
    // The user's file hides the system one; a broken alias is listed with its fault.
    QVERIFY(writeFile(systemConfig(), sqliteSection(QStringLiteral("system"), QStringLiteral("s.db"))));
    // The section from sqliteSection() already ends its last line, so the newline in front of
    // [archive] gives a blank line between the two.
    QVERIFY(writeFile(userConfig(), sqliteSection(QStringLiteral("haksa"), QStringLiteral("/srv/haksa.db"))
                                        + "\n[archive]\ndriver = oracle\ndatabase = x\n"));
    const ToolRun result = run({QStringLiteral("aliases")});
    QVERIFY2(result.exitCode == 0, result.describe().constData());
    QVERIFY2(result.out.contains(QStringLiteral("Aliases defined in ") + userConfig()), result.describe().constData());
    QVERIFY2(result.out.contains(QLatin1String("haksa  sqlite /srv/haksa.db")), result.describe().constData());
    // The text looked for stops after the driver's name, so whatever the message says next is left
    // open. The exit code above is 0 all the same: one unusable alias does not make the listing
    // fail.
    QVERIFY2(result.out.contains(QLatin1String("archive  (unusable: alias 'archive' names an unknown driver 'oracle'")),
             result.describe().constData());
    // Looks for the word in the whole output, so the name of the hidden alias must not appear in
    // another text or path of the listing either.
    QVERIFY2(!result.out.contains(QLatin1String("system")), result.describe().constData());
}

// ---------------------------------------------------------------- demo

void ToolTest::demoMakesDatabaseAndAlias_data()
{
    QTest::addColumn<QString>("dataFolder"); // XDG_DATA_HOME, relative to the scratch folder
    QTest::newRow("plain folder") << "data";
    // Once C++ has read the escapes the folder is called da;ta "x", y\z. These marks can mean
    // something of their own in an ini file, so the path reaches the engine unharmed only if the
    // tool quotes and escapes it when it writes the alias.
    QTest::newRow("folder name with quotes, semicolon, comma and backslash") << "da;ta \"x\", y\\z";
    QTest::newRow("Korean folder name") << "자료";
}

// Follows the demo from its making to its use: the tool makes the database and the alias, the rows
// are counted on a connection of the test's own, the tool checks the alias it wrote, and a second
// demo run must leave both files byte for byte as they were.
void ToolTest::demoMakesDatabaseAndAlias()
{
    QFETCH(QString, dataFolder);
    QProcessEnvironment data;
    data.insert(QStringLiteral("XDG_DATA_HOME"), path(dataFolder));
    const QString database = path(dataFolder + QStringLiteral("/dbengine/haksa.db"));

    const ToolRun made = run({QStringLiteral("demo")}, data);
    QVERIFY2(made.exitCode == 0, made.describe().constData());
    QVERIFY2(made.out.contains(QStringLiteral("Created the demo database ") + database), made.describe().constData());
    QVERIFY2(made.out.contains(QStringLiteral("Added the alias [haksa]")), made.describe().constData());
    QCOMPARE(sqliteCount(database, QStringLiteral("SELECT count(*) FROM student")), qint64(32));
    QCOMPARE(sqliteCount(database, QStringLiteral("SELECT count(*) FROM \"Enrollment\"")), qint64(109));
    // SQLite takes student and "Student" for the same table, whatever the case. The join gives 104
    // rows against 109 enrolments, so at least 109 - 104 = 5 enrolments have a number that no
    // student has; the demo data must keep them.
    QCOMPARE(sqliteCount(database,
                         QStringLiteral("SELECT count(*) FROM \"Enrollment\" E INNER JOIN \"Student\" S ON (E.SNo = S.SNo)")),
             qint64(104));
    // WAL mode is stored in the database file, so a fresh connection sees what the tool chose.
    // SQLite removes the -wal and -shm files when the last connection closes cleanly, which the
    // file listing below relies on.
    const QString journal = TestDatabase::withDirectConnection(database, [](QSqlDatabase &db) {
        QSqlQuery query(db);
        return query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next() ? query.value(0).toString() : QString();
    });
    QCOMPARE(journal, QStringLiteral("wal"));
    // Nothing of the build is left beside it.
    QCOMPARE(QDir(QFileInfo(database).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("haksa.db")});

    // The alias the tool wrote reaches that database, whatever its path holds.
    const ToolRun checked = run({QStringLiteral("check"), QStringLiteral("haksa")}, data);
    QVERIFY2(checked.exitCode == 0, checked.describe().constData());
    QVERIFY2(checked.out.contains(database), checked.describe().constData());

    // A second run changes nothing.
    const QByteArray config = readFile(userConfig());
    // Both copies are taken after the check, not before it, so that the comparison speaks of the
    // second demo run alone and not of what the check did to the file.
    const QByteArray databaseHash = fileHash(database);
    const ToolRun again = run({QStringLiteral("demo")}, data);
    QVERIFY2(again.exitCode == 0, again.describe().constData());
    QVERIFY2(again.out.contains(QLatin1String("already defined")), again.describe().constData());
    QCOMPARE(readFile(userConfig()), config);
    QCOMPARE(fileHash(database), databaseHash);
}

void ToolTest::demoNeverOverwrites_data()
{
    // The rows combine three circumstances (what the user's file holds, whether the database is
    // there, whether a file is named) with the two outcomes looked at: the exit code and whether
    // [haksa] is appended to the file.
    QTest::addColumn<QByteArray>("config");       // the user's file before; empty: none
    QTest::addColumn<bool>("databaseExists");     // the database file exists before, holding "keep"
    QTest::addColumn<bool>("givenFile");          // demo FILE, else the default place
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("aliasAppended");

    // An alias of the same name that points outside the scratch folder: the tool has to leave it
    // as it is, not turn it to the new database.
    const QByteArray elsewhere = sqliteSection(QStringLiteral("haksa"), QStringLiteral("/srv/haksa.db"));
    QTest::newRow("given file exists: refused") << QByteArray() << true << true << 1 << false;
    QTest::newRow("alias defined: nothing to do") << elsewhere << false << false << 0 << false;
    QTest::newRow("alias defined: given file made, alias kept") << elsewhere << false << true << 0 << false;
    // The same existing file that is refused when named is accepted at the default place: exit
    // code 0, the file untouched, and the alias added to reach it.
    QTest::newRow("database left at the default place: reused for the alias")
        << QByteArray() << true << false << 0 << true;
    QTest::newRow("other aliases and comments stay, no newline at the end")
        << QByteArray("; the school's servers\n[other]\ndriver = sqlite\ndatabase = other.db") << false << false << 0
        << true;
}

// Each row runs the demo once and then looks at the database file and at the user's configuration
// separately, because one may be made while the other has to stay.
void ToolTest::demoNeverOverwrites()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, databaseExists);
    QFETCH(bool, givenFile);
    QFETCH(int, exitCode);
    QFETCH(bool, aliasAppended);

    // An empty `config` writes nothing at all, so the tool meets a missing file and not an empty
    // one.
    if (!config.isEmpty())
        QVERIFY(writeFile(userConfig(), config));
    const QString database = givenFile ? path(QStringLiteral("given/demo.db")) : defaultDatabase();
    // Four bytes that are no SQLite database. The row that reuses the file still expects success,
    // so the demo has to add the alias without needing a valid database there, and a single
    // changed byte shows below.
    if (databaseExists)
        QVERIFY(writeFile(database, "keep"));

    const ToolRun result = run(givenFile ? QStringList{QStringLiteral("demo"), database} : QStringList{QStringLiteral("demo")});
    QVERIFY2(result.exitCode == exitCode, result.describe().constData());
    // Three outcomes: a file that was there keeps its bytes; a database is made when the file was
    // named or the alias is to be added; otherwise none appears. The row "alias defined: nothing
    // to do" has neither a named file nor a new alias and ends in the last branch, with the
    // default place still empty.
    if (databaseExists) {
        QCOMPARE(readFile(database), QByteArray("keep"));
        if (exitCode != 0)
            QVERIFY2(result.err.contains(database + QStringLiteral(" already exists")), result.describe().constData());
    } else if (exitCode == 0 && (givenFile || aliasAppended)) {
        QCOMPARE(sqliteCount(database, QStringLiteral("SELECT count(*) FROM student")), qint64(32));
    } else {
        QVERIFY2(!QFileInfo::exists(database), "a database was made although the alias exists");
    }

    const QByteArray after = readFile(userConfig());
    // Covers the refused run as well: with no configuration before, the file must still be
    // missing, which readFile() gives as empty, equal to `config`.
    if (!aliasAppended) {
        QCOMPARE(after, config);
        return;
    }
    // The old text has to be the exact beginning of the new one, so comments, order and line ends
    // of the user's file all survive.
    QVERIFY2(after.startsWith(config), after.constData());
    // One blank line separates the new section from what was there. A missing file needs none, a
    // text ending in a newline needs one more, and "database = other.db" without an end of line
    // needs two: one to end that line and one for the blank.
    const QByteArray gap = config.isEmpty() ? QByteArray() : config.endsWith('\n') ? QByteArray("\n") : QByteArray("\n\n");
    // The path is compared as it stands between the quotes, without escapes, which fits the plain
    // folder names of this test; demoMakesDatabaseAndAlias() covers the difficult ones.
    QCOMPARE(after.mid(config.size()), gap + "[haksa]\ndriver = sqlite\ndatabase = \"" + database.toUtf8() + "\"\n");
    const ToolRun listed = run({QStringLiteral("aliases")});
    // Of the rows that append the alias, the one with a configuration defines [other]; the other
    // row starts without a file and has nothing more to list.
    if (!config.isEmpty())
        QVERIFY2(listed.out.contains(QLatin1String("  other  sqlite")), listed.describe().constData());
    QVERIFY2(listed.out.contains(QStringLiteral("  haksa  sqlite ") + database), listed.describe().constData());
}

void ToolTest::demoKeepsSystemAliasesVisible()
{
    // Only the system file exists: the engine reads one file, so the user's
    // new file starts as a copy of it and the system file stays as it was.
    const QByteArray system = sqliteSection(QStringLiteral("registry"), QStringLiteral("/srv/registry.db"));
    QVERIFY(writeFile(systemConfig(), system));
    const ToolRun before = run({QStringLiteral("aliases")});
    // Makes sure that the system file was the one in use before the demo, or the rest would prove
    // nothing.
    QVERIFY2(before.out.contains(systemConfig()), before.describe().constData());

    const ToolRun made = run({QStringLiteral("demo")});
    QVERIFY2(made.exitCode == 0, made.describe().constData());
    QCOMPARE(readFile(systemConfig()), system);
    const QByteArray user = readFile(userConfig());
    // The copied section ends in a newline, so a single further one gives the blank line in front
    // of [haksa].
    QVERIFY2(user.startsWith(system + "\n[haksa]\n"), user.constData());

    const ToolRun after = run({QStringLiteral("aliases")});
    QVERIFY2(after.out.contains(QStringLiteral("Aliases defined in ") + userConfig()), after.describe().constData());
    // From now on the user's file hides the system one, so the registry alias can be listed here
    // only because it was copied.
    QVERIFY2(after.out.contains(QLatin1String("  registry  sqlite /srv/registry.db")), after.describe().constData());
    QVERIFY2(after.out.contains(QLatin1String("  haksa  sqlite")), after.describe().constData());
}

// DBENGINE_CONFIG takes the place of the user's file, for writing as well as for reading: the demo
// writes its alias there, and the check finds it under the same environment.
void ToolTest::demoWritesTheFileNamedByTheEnvironment()
{
    QProcessEnvironment named;
    named.insert(QStringLiteral("DBENGINE_CONFIG"), path(QStringLiteral("named/engine.ini")));
    const ToolRun made = run({QStringLiteral("demo")}, named);
    QVERIFY2(made.exitCode == 0, made.describe().constData());
    QVERIFY2(readFile(path(QStringLiteral("named/engine.ini"))).startsWith("[haksa]\n"), made.describe().constData());
    // The alias must go to the named file alone, not to the usual place in addition.
    QVERIFY(!QFileInfo::exists(userConfig()));
    const ToolRun checked = run({QStringLiteral("check"), QStringLiteral("haksa")}, named);
    QVERIFY2(checked.exitCode == 0, checked.describe().constData());

    // Set but empty names no file: refused, and nothing is written anywhere.
    QProcessEnvironment empty;
    // Sets the variable to an empty text, which is not the same as the missing variable that the
    // other runs have.
    empty.insert(QStringLiteral("DBENGINE_CONFIG"), QString());
    // The file name is given so that the last line can tell that the refusal came before any
    // database was made. The command line itself is right, so the exit code is 1 and not 2.
    const ToolRun refused = run({QStringLiteral("demo"), path(QStringLiteral("other.db"))}, empty);
    QVERIFY2(refused.exitCode == 1, refused.describe().constData());
    QVERIFY2(refused.err.contains(QLatin1String("DBENGINE_CONFIG is set but empty")), refused.describe().constData());
    QVERIFY(!QFileInfo::exists(userConfig()));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("other.db"))));
}

// ---------------------------------------------------------------- check

void ToolTest::checkOfAnSqliteAliasPrintsEachMissAndItsMend_data()
{
    QTest::addColumn<QString>("change");  // run on the demo copy first
    QTest::addColumn<QString>("options"); // the alias's options
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QStringList>("mentions");

    // The one row that expects an alias ready for use; in the others `mentions` holds the failed
    // check together with the statement or advice that mends it.
    QTest::newRow("demo database") << QString() << QString() << true
                                   << QStringList{"ok       creating and dropping a table (rolled back)", "is ready"};
    // One missing table fails two checks here, since student and "Student" are the same table for
    // SQLite. That gives 2 of 5, and the second failure points to the first one's mending instead
    // of printing a statement of its own.
    QTest::newRow("students table missing")
        << "DROP TABLE student" << QString() << false
        << QStringList{"WRONG    student", "no such table: student", "mend:  CREATE TABLE student (sno float",
                       "creating student mends this too", "2 of 5 checks failed"};
    QTest::newRow("enrolment table missing")
        << "DROP TABLE \"Enrollment\"" << QString() << false
        << QStringList{"WRONG    \"Enrollment\"", "mend:  CREATE TABLE \"Enrollment\" (sno float NOT NULL"};
    QTest::newRow("enrolment column missing")
        << "ALTER TABLE \"Enrollment\" DROP COLUMN Final" << QString() << false
        << QStringList{"no column Final under the name the fill uses",
                       "mend:  ALTER TABLE \"Enrollment\" ADD COLUMN final float;"};
    // The tool cannot know that StudentName is the old SName: it is expected to offer the missing
    // column, not to rename the other one back.
    QTest::newRow("student name column renamed")
        << "ALTER TABLE student RENAME COLUMN SName TO StudentName" << QString() << false
        << QStringList{"WRONG    \"Student\" with SNo, SName", "ADD COLUMN sname char(10);"};
    // The database is the unchanged demo; only the alias opens it for reading. So the mending is
    // advice about the alias's options and not a statement.
    QTest::newRow("read-only alias") << QString() << "QSQLITE_OPEN_READONLY" << false
                                     << QStringList{"attempt to write a readonly database",
                                                    "remove QSQLITE_OPEN_READONLY from the options of [haksa]"};
}

// Makes a demo database with the tool, damages it as the row says, then checks it through an alias
// written by the test. The tool has to name each miss and print its mending, but not carry it out.
void ToolTest::checkOfAnSqliteAliasPrintsEachMissAndItsMend()
{
    QFETCH(QString, change);
    QFETCH(QString, options);
    QFETCH(bool, ready);
    QFETCH(QStringList, mentions);

    const QString database = path(QStringLiteral("school/haksa.db"));
    QVERIFY2(run({QStringLiteral("demo"), database}).exitCode == 0, "the demo database was not made");
    if (!change.isEmpty())
        QVERIFY(sqliteExec(database, change));
    // Taken after the change, so that the last comparison shows what the check alone did: no
    // scratch table left over, and no dropped table brought back.
    const QStringList tablesBefore = sqliteTables(database);
    // Replaces the user's file whole, whatever the demo run left in it, because the row's options
    // have to be in the alias.
    QVERIFY(writeFile(userConfig(), sqliteSection(QStringLiteral("haksa"), database, options)));

    const ToolRun result = run({QStringLiteral("check"), QStringLiteral("haksa")});
    QVERIFY2(result.exitCode == (ready ? 0 : 1), result.describe().constData());
    for (const QString &mention : mentions)
        QVERIFY2(result.out.contains(mention), qPrintable(mention + QStringLiteral(" missing in\n") + result.describe().constData()));
    QCOMPARE(sqliteTables(database), tablesBefore); // the scratch table is gone again
}

void ToolTest::checkOfAnUndefinedAliasNamesTheFileItRead()
{
    // Without a configuration, and with one that lacks the alias: the error
    // names the file the engine read and the command that makes the alias.
    const ToolRun none = run({QStringLiteral("check"), QStringLiteral("haksa")});
    QVERIFY2(none.exitCode == 1, none.describe().constData());
    QVERIFY2(none.err.contains(userConfig() + QStringLiteral(" does not exist")), none.describe().constData());
    QVERIFY2(none.err.contains(QLatin1String("dbengine demo")), none.describe().constData());

    // With no user's file yet, the system one is the file that is read, and the error must name
    // that path instead of the one before.
    QVERIFY(writeFile(systemConfig(), sqliteSection(QStringLiteral("other"), QStringLiteral("o.db"))));
    const ToolRun other = run({QStringLiteral("check"), QStringLiteral("haksa")});
    QVERIFY2(other.exitCode == 1, other.describe().constData());
    QVERIFY2(other.err.contains(QStringLiteral("alias 'haksa' is not defined in ") + systemConfig()), other.describe().constData());
    QVERIFY2(other.err.contains(QLatin1String("dbengine demo")), other.describe().constData());

    // This user's file hides the system one. The alias exists now, so its failure is a failed
    // check on standard output, while an undefined alias was an error on standard error.
    QVERIFY(writeFile(userConfig(), sqliteSection(QStringLiteral("haksa"), QStringLiteral("missing.db"))));
    const ToolRun missingFile = run({QStringLiteral("check"), QStringLiteral("haksa")});
    QVERIFY2(missingFile.exitCode == 1, missingFile.describe().constData());
    QVERIFY2(missingFile.out.contains(QLatin1String("WRONG    connecting")), missingFile.describe().constData());
    // A relative database name counts from the folder of the configuration file. SQLite by default
    // makes a file that it is asked to open and does not find, so the check has to prevent that.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("config/dbengine/missing.db"))));
}

// The alias reaches the scratch database over TCP and names no password, so the tool has to ask
// for one. Callers first make sure that the server is available.
void ToolTest::writeServerAlias(const ServerScratchDatabase &database) const
{
    const PgTestServer &server = PgTestServer::ofThisRun();
    QVERIFY(writeFile(userConfig(), QStringLiteral("[haksa]\ndriver = postgresql\ndatabase = %1\nhost = %2\nport = %3\nuser = %4\n")
                                        .arg(database.name(), server.hostAddress(), QString::number(server.port()), server.user())
                                        .toUtf8()));
}

void ToolTest::checkOfAPostgresqlAliasPrintsEachMissAndItsMend_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("givePassword");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QStringList>("mentions");

    QTest::newRow("demo schema") << QString() << true << true
                                 << QStringList{"ok       \"Student\" with SNo, SName",
                                                "ok       creating and dropping a table (rolled back)", "is ready"};
    // PostgreSQL turns unquoted names into small letters and keeps quoted ones, so student and
    // "Student" are two relations, the second a view on the first. Dropping the view fails one
    // check of 5, where SQLite fails two for its one table.
    QTest::newRow("view \"Student\" missing")
        << "DROP VIEW \"Student\"" << true << false
        << QStringList{"WRONG    \"Student\"", "relation \"Student\" does not exist",
                       "mend:  CREATE VIEW \"Student\" AS SELECT * FROM student;", "1 of 5 checks failed"};
    // The reverse case: the table itself now bears the quoted name, so the check of "Student"
    // passes, student is missing, and the view is offered in the other direction.
    QTest::newRow("students table only under \"Student\"")
        << "DROP VIEW \"Student\"; ALTER TABLE student RENAME TO \"Student\"" << true << false
        << QStringList{"WRONG    student", "mend:  CREATE VIEW student AS SELECT * FROM \"Student\";",
                       "ok       \"Student\" with SNo, SName"};
    // Written without quotes, MidTerm means midterm, so a column really called "MidTerm" is not
    // found. The data is still in it, so the mending renames the column instead of adding an empty
    // one.
    QTest::newRow("column in mixed case")
        << "ALTER TABLE \"Enrollment\" RENAME COLUMN midterm TO \"MidTerm\"" << true << false
        << QStringList{"no column MidTerm under the name the fill uses",
                       "mend:  ALTER TABLE \"Enrollment\" RENAME COLUMN \"MidTerm\" TO midterm;"};
    // No password reaches the tool, so connecting fails, and the checks that need a connection are
    // not counted: 1 of 1 and not 1 of 5.
    QTest::newRow("login cancelled") << QString() << false << false
                                     << QStringList{"WRONG    connecting", "1 of 1 checks failed"};
}

// The SQLite test again on a server: a scratch database, dropped when the case ends, gets the
// row's change, and the tool checks it with the password given on its input or with none.
void ToolTest::checkOfAPostgresqlAliasPrintsEachMissAndItsMend()
{
    QFETCH(QString, change);
    QFETCH(bool, givePassword);
    QFETCH(bool, ready);
    QFETCH(QStringList, mentions);

    const PgTestServer &server = PgTestServer::ofThisRun();
    if (!server.isAvailable())
        SKIP_UNLESS_REQUIRED(server.unavailableReason());
    ServerScratchDatabase database(server.scratchServer());
    QVERIFY2(database.isValid(), qPrintable(database.error()));
    if (!change.isEmpty()) {
        QString error;
        QVERIFY2(database.exec(change, &error), qPrintable(error));
    }
    // Base tables only, after the change: a view that the row dropped does not show here, but a
    // scratch table left by the check would.
    const QStringList tablesBefore = database.tables();
    writeServerAlias(database);

    // The server asks for a password; without a terminal the tool reads it from its input.
    const ToolRun result = run({QStringLiteral("check"), QStringLiteral("haksa")}, {},
                               givePassword ? server.password().toUtf8() + '\n' : QByteArray());
    QVERIFY2(result.exitCode == (ready ? 0 : 1), result.describe().constData());
    for (const QString &mention : mentions)
        QVERIFY2(result.out.contains(mention), qPrintable(mention + QStringLiteral(" missing in\n") + result.describe().constData()));
    // Searches both streams, as a prompt or an error message could repeat the password just as
    // well as the report.
    QVERIFY2(!result.all().contains(server.password()), "the password was printed");
    QCOMPARE(database.tables(), tablesBefore);
}

void ToolTest::checkOfAReadOnlyPostgresqlDatabaseSaysHowToAllowWrites()
{
    const PgTestServer &server = PgTestServer::ofThisRun();
    if (!server.isAvailable())
        SKIP_UNLESS_REQUIRED(server.unavailableReason());
    ServerScratchDatabase database(server.scratchServer());
    QVERIFY2(database.isValid(), qPrintable(database.error()));
    // Every new session on it reads, and may write nothing (as on a standby).
    QString error;
    // The setting counts for sessions that begin later, so it does not touch the connection that
    // runs this statement, but it does bind the one the tool opens.
    QVERIFY2(database.exec(QStringLiteral("ALTER DATABASE %1 SET default_transaction_read_only = on").arg(database.name()),
                           &error),
             qPrintable(error));
    writeServerAlias(database);

    const ToolRun result = run({QStringLiteral("check"), QStringLiteral("haksa")}, {}, server.password().toUtf8() + '\n');
    QVERIFY2(result.exitCode == 1, result.describe().constData());
    // Reading still works, so the checks of tables and columns pass and the attempt to write is
    // the single failure: 1 of 5.
    QVERIFY2(result.out.contains(QLatin1String("ok       \"Enrollment\"")), result.describe().constData());
    QVERIFY2(result.out.contains(QLatin1String("WRONG    creating and dropping a table (rolled back): ")),
             result.describe().constData());
    QVERIFY2(result.out.contains(QLatin1String("read-only transaction")), result.describe().constData());
    // The advice is the statement used above with "off" in place of "on", for the same database by
    // name.
    QVERIFY2(result.out.contains(QStringLiteral("ALTER DATABASE %1 SET default_transaction_read_only = off").arg(database.name())),
             result.describe().constData());
    QVERIFY2(result.out.contains(QLatin1String("1 of 5 checks failed")), result.describe().constData());
}

// ---------------------------------------------------------------- Firebird

void ToolTest::checkOfAFirebirdFileMendsInFirebirdsWords_data()
{
    QTest::addColumn<QString>("change"); // run on the demo file first
    // There is no column for the expected result: a row without a change is the one that must be
    // ready, the others must fail.
    QTest::addColumn<QStringList>("mentions");

    QTest::newRow("demo file") << QString()
                               << QStringList{"ok       \"Student\" with SNo, SName", "ok       creating and dropping a table",
                                              "is ready"};
    // Firebird adds a column without the word COLUMN, and its FLOAT would keep
    // 20240001 as 20240000.
    QTest::newRow("enrolment column missing")
        << "ALTER TABLE \"Enrollment\" DROP Final"
        << QStringList{"no column Final under the name the fill uses",
                       "mend:  ALTER TABLE \"Enrollment\" ADD final DOUBLE PRECISION;"};
    // Firebird 3 has no RENAME COLUMN.
    QTest::newRow("column in mixed case")
        << "ALTER TABLE \"Enrollment\" ALTER COLUMN MidTerm TO \"MidTerm\""
        << QStringList{"no column MidTerm under the name the fill uses",
                       "mend:  ALTER TABLE \"Enrollment\" ALTER COLUMN \"MidTerm\" TO midterm;"};
}

// An embedded Firebird file named relative to its configuration file (the
// tool runs in another folder): the check finds what the fill misses, and
// the mending it prints, run as printed, makes the file ready.
void ToolTest::checkOfAFirebirdFileMendsInFirebirdsWords()
{
    QFETCH(QString, change);
    QFETCH(QStringList, mentions);

    const FirebirdScratchDatabase scratch;
    QVERIFY2(scratch.isValid(), qPrintable(scratch.error()));
    QString failure;
    if (!change.isEmpty())
        QVERIFY2(scratch.exec(change, &failure), qPrintable(failure));
    QProcessEnvironment config;
    // The scratch database brings its own configuration, so the tool is sent to that file and the
    // test writes no alias of its own.
    config.insert(QStringLiteral("DBENGINE_CONFIG"), scratch.configPath());

    const ToolRun checked = run({QStringLiteral("check"), QStringLiteral("haksa")}, config);
    QVERIFY2(checked.exitCode == (change.isEmpty() ? 0 : 1), checked.describe().constData());
    for (const QString &mention : mentions)
        QVERIFY2(checked.out.contains(mention), qPrintable(mention + QStringLiteral(" missing in\n") + checked.describe().constData()));
    // The unchanged demo file has nothing to mend, so the second half is for the damaged ones.
    if (change.isEmpty())
        return;

    const QString mendPrefix = QStringLiteral("mend:  ");
    QStringList mending;
    // Collects what follows the prefix in each line that has it, wherever in the line it stands.
    // From "mend:  ALTER TABLE ...;" the first 7 characters go and the statement stays, with its
    // own semicolon.
    for (const QString &line : checked.out.split(QLatin1Char('\n')))
        if (const qsizetype at = line.indexOf(mendPrefix); at >= 0)
            mending << line.mid(at + mendPrefix.size());
    QVERIFY2(!mending.isEmpty(), checked.describe().constData());
    // A space is enough between the statements, as each one printed ends in a semicolon. They run
    // exactly as the user would copy them, so a mending that Firebird does not accept fails here.
    QVERIFY2(scratch.exec(mending.join(QLatin1Char(' ')), &failure), qPrintable(failure));
    const ToolRun mended = run({QStringLiteral("check"), QStringLiteral("haksa")}, config);
    QVERIFY2(mended.exitCode == 0 && mended.out.contains(QLatin1String("is ready")), mended.describe().constData());
}

// Makes main() with an application object that needs no display, since the tool runs as a process
// of its own. The moc file has to be included here because the class with Q_OBJECT is defined in a
// source file and not in a header.
QTEST_GUILESS_MAIN(ToolTest)
#include "tst_tool.moc"

// ---------------------------------------------------------------- language

void ToolTest::speaksTheLanguageOfTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("said"); // on standard output, in this order
    // The Korean sentence about the new database is looked for in two pieces, because the path
    // stands between them.
    QTest::newRow("Korean") << "ko_KR.UTF-8"
                            << QStringList{"예제 데이터베이스", "을(를) 만들었습니다", "별칭 [haksa]을(를)",
                                           "정상     연결", "정상     테이블 만들기와 삭제 (되돌림)",
                                           "별칭 haksa은(는) 쓸 준비가 되었습니다."};
    QTest::newRow("English") << "C.UTF-8"
                             << QStringList{"Created the demo database", "Added the alias [haksa]", "ok       connecting",
                                            "ok       creating and dropping a table (rolled back)",
                                            "The alias haksa is ready."};
}

// The tool's own sentences come in the user's language (Korean under a Korean
// locale, English otherwise); names, paths and statements stay as they are.
void ToolTest::speaksTheLanguageOfTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, said);
    QProcessEnvironment language;
    // LC_ALL outranks LANG, and LANGUAGE can outrank both where messages are concerned. All three
    // are set, so that the developer's own choice of language cannot decide the result.
    language.insert(QStringLiteral("LANG"), locale);
    language.insert(QStringLiteral("LC_ALL"), locale);
    language.insert(QStringLiteral("LANGUAGE"), QString());
    const ToolRun made = run({QStringLiteral("demo")}, language);
    QVERIFY2(made.exitCode == 0, made.describe().constData());
    const ToolRun checked = run({QStringLiteral("check"), QStringLiteral("haksa")}, language);
    QVERIFY2(checked.exitCode == 0, checked.describe().constData());
    // The demo's output comes first and the check's second, which is the order of the sentences in
    // `said`.
    const QString output = made.out + checked.out;
    qsizetype from = 0;
    for (const QString &part : said) {
        const qsizetype at = output.indexOf(part, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("'%1' missing after place %2 in:\n%3").arg(part).arg(from).arg(output)));
        // The next search starts behind the part just found: a part of 5 characters found at 10
        // moves it to 15. So the sentences must come in the given order, and one place in the
        // output cannot serve for two of them.
        from = at + part.size();
    }
    QVERIFY2(output.contains(userConfig()), qPrintable(output));
}

void ToolTest::aMissingEngineIsNamedWithItsPackage_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("package");
    QTest::newRow("sqlite") << "sqlite" << "tblcreate";
    QTest::newRow("postgresql") << "postgresql" << "tblcreate-postgresql";
    QTest::newRow("mariadb") << "mariadb" << "tblcreate-mariadb";
    // Two driver names share one package, so the message must go by the engine and not put the
    // driver's name into the package's.
    QTest::newRow("mysql") << "mysql" << "tblcreate-mariadb";
    QTest::newRow("firebird") << "firebird" << "tblcreate-firebird";
    QTest::newRow("odbc") << "odbc" << "tblcreate-odbc";
}

// An engine is a module loaded when an alias names its driver: where the
// module is not installed, the alias fails in the user's language with the
// driver and the Debian package that brings it, and nothing is made.
void ToolTest::aMissingEngineIsNamedWithItsPackage()
{
    QFETCH(QString, driver);
    QFETCH(QString, package);
    QVERIFY(writeFile(userConfig(), QStringLiteral("[haksa]\ndriver = %1\ndatabase = haksa.db\n").arg(driver).toUtf8()));
    // The folder exists but is empty, so the case is that of an engine not installed and not that
    // of a wrong path.
    QVERIFY(QDir().mkpath(path(QStringLiteral("no-engines"))));
    QProcessEnvironment korean;
    korean.insert(QStringLiteral("LANG"), QStringLiteral("ko_KR.UTF-8"));
    korean.insert(QStringLiteral("LC_ALL"), QStringLiteral("ko_KR.UTF-8"));
    korean.insert(QStringLiteral("LANGUAGE"), QString());
    // Sends the search for engine modules to the empty folder, so the result does not depend on
    // which engines this machine has.
    korean.insert(QStringLiteral("DBENGINE_PLUGIN_PATH"), path(QStringLiteral("no-engines")));
    const ToolRun checked = run({QStringLiteral("check"), QStringLiteral("haksa")}, korean);
    QVERIFY2(checked.exitCode == 1, checked.describe().constData());
    // Either stream may carry the message; the test asks for its wording and not for its place.
    const QString said = checked.out + checked.err;
    QVERIFY2(said.contains(QStringLiteral("드라이버 '%1'의 엔진이 설치되어 있지 않습니다").arg(driver)),
             checked.describe().constData());
    QVERIFY2(said.contains(QStringLiteral("%1 패키지").arg(package)), checked.describe().constData());
    // The relative name would land beside the configuration file, so this is where a database made
    // by mistake would show.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("config/dbengine/haksa.db"))));
}
