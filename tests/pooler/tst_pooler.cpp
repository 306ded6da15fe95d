// The program behind a connection pooler (pgbouncer 1.18, started by
// scripts/test in session and in transaction pooling mode in front of the
// run's PostgreSQL test server), as a district runs it: other clients of the
// same pool scan the same table meanwhile (with synchronized scans on, as
// the server has them), and a transaction of the program may run on another
// server session than the one before. The transaction pooler resets a
// server session after every transaction, so that a setting the program
// left in one is lost for certain rather than by chance. The result's rows,
// the lock timeout and the session's name must hold all the same. On the
// plain server: none of the program's settings stays in its session, which
// a pooler would hand to the next client.
//
// ServerCase makes a scratch database on the server with the alias "haksa"
// on it; here the alias's port is the pooler's, which passes every database
// name on to the server's database of that name.

#include "Connection.h"
#include "ConnectionRegistry.h"
#include "DbError.h"
#include "DbErrorCapture.h"
#include "ErrorText.h"
#include "OtherSession.h"
#include "ResultSet.h"
#include "ServerCase.h"
#include "TApplication.h"
#include "TDBGrid.h"
#include "TDBGridModel.h"
#include "TDBNavigator.h"
#include "TEdit.h"
#include "TQuery.h"
#include "TLoginDialog.h"
#include "TSpeedButton.h"
#include "TestRequirements.h"
#include "Unit1.h"
#include "AliasConfig.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <vector>

namespace {
const QString alias = QStringLiteral("haksa");

// A table larger than a quarter of the server's shared buffers (128 MB by
// default: 4096 blocks), the size from which the server synchronizes the
// scans of one table; its rows lie in the order of n in the file.
const qint64 bigRows = 200000;
const QString bigTable = QStringLiteral("big");
const QString bigSelect = QStringLiteral("select * From big");

// How many times the program starts and reads its first page.
const int starts = 8;

// The pooler's port of a mode, from scripts/test; 0 when it started none.
int poolerPort(const QString &mode)
{
    const QByteArray name = "TBLCREATE_TEST_PGBOUNCER_" + mode.toUpper().toLatin1() + "_PORT";
    return qEnvironmentVariableIntValue(name.constData());
}

QString lockTimeoutSentence(int seconds)
{
    return QStringLiteral("다른 사용자나 프로그램이 테이블을 사용하고 있어서 %1초 동안 기다리다가 그만두었습니다.").arg(seconds);
}

// The first column of each row, as numbers.
std::vector<qint64> firstValues(const std::vector<ResultRow> &rows)
{
    std::vector<qint64> values;
    for (const ResultRow &row : rows)
        values.push_back(row.isEmpty() ? -1 : row.front().toLongLong());
    return values;
}

// n of result rows start .. start + count - 1 of the big table in file order.
std::vector<qint64> bigValues(qint64 start, int count)
{
    std::vector<qint64> values;
    for (qint64 n = start + 1; n <= qMin(bigRows, start + count); ++n)
        values.push_back(n);
    return values;
}

QString shown(const std::vector<qint64> &values)
{
    QStringList texts;
    for (const qint64 value : values)
        texts << QString::number(value);
    return texts.join(QLatin1Char(' '));
}

TApplication *application()
{
    return qobject_cast<TApplication *>(QCoreApplication::instance());
}

QString describeBoxes(const QList<RecordedBox> &boxes)
{
    QStringList lines;
    for (const RecordedBox &box : boxes)
        lines << QStringLiteral("[%1] %2").arg(box.caption, box.text);
    return lines.isEmpty() ? QStringLiteral("no box") : lines.join(QLatin1Char('\n'));
}

// The program's own Qt connection, beside the engine: what its server
// session holds, asked without any setting the engine sends along.
QString sessionValue(const QString &expression)
{
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("dbengine:") + alias, false));
    if (!query.exec(QStringLiteral("SELECT ") + expression) || !query.next())
        return QStringLiteral("(failed: %1)").arg(expression);
    return query.value(0).toString();
}
} // namespace

class PoolerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstPageIsTheTablesFirstRows_data();
    void firstPageIsTheTablesFirstRows();
    void windowShowsTheTablesFirstRows_data();
    void windowShowsTheTablesFirstRows();
    void lastAndFarJumpsGiveTheirRows_data();
    void lastAndFarJumpsGiveTheirRows();
    void createGivesUpAfterTheLockTimeout_data();
    void createGivesUpAfterTheLockTimeout();
    void serverSeesTheProgramsName_data();
    void serverSeesTheProgramsName();

    void noSettingStaysInTheSession();

private:
    void addModeRows();
    bool makeBigTable(ServerCase &db);
    // Clients of the same pool that keep scanning the big table, each scan
    // stopping half-way, so that the server's place for the next
    // synchronized scan lies anywhere in the table.
    std::vector<std::unique_ptr<OtherSession>> startScanners(const ServerCase &db, int port);

    QTemporaryDir m_folder;
};

void PoolerTest::initTestCase()
{
    QVERIFY2(application(), "the tests run inside the program's own application object");
    for (const char *name : {"PGPASSWORD", "PGSERVICE", "PGSERVICEFILE", "PGOPTIONS", "PGAPPNAME"})
        qunsetenv(name);
    qputenv("PGPASSFILE", m_folder.filePath(QStringLiteral("no-pgpass")).toLocal8Bit());
    QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("home")));
    qputenv("HOME", m_folder.filePath(QStringLiteral("home")).toLocal8Bit());
}

void PoolerTest::init()
{
    ConnectionRegistry::shutDown();
    ConnectionRegistry::setLoginPrompt([](const QString &, const QString &, QString &, QString &) {
        qWarning("the login prompt was called unexpectedly");
        return false;
    });
}

void PoolerTest::cleanup()
{
    ConnectionRegistry::shutDown();
    ConnectionRegistry::setLoginPrompt(&TLoginDialog::Ask);
    AliasConfig::setConfigFileOverride(QString());
}

void PoolerTest::addModeRows()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("session pooling") << QStringLiteral("session");
    QTest::newRow("transaction pooling") << QStringLiteral("transaction");
}

bool PoolerTest::makeBigTable(ServerCase &db)
{
    QString error;
    const bool made = db.exec(QStringLiteral("CREATE TABLE big (n integer, filler text)"), &error)
        && db.exec(QStringLiteral("INSERT INTO big SELECT g, pg_catalog.repeat('x', 200) FROM "
                                  "pg_catalog.generate_series(1, %1) AS g").arg(bigRows),
                   &error)
        && db.exec(QStringLiteral("ANALYZE big"), &error);
    if (!made)
        qWarning("the big table: %s", qPrintable(error));
    return made;
}

std::vector<std::unique_ptr<OtherSession>> PoolerTest::startScanners(const ServerCase &db, int port)
{
    NativeConnection pooled = db.nativeConnection();
    pooled.host = QStringLiteral("127.0.0.1");
    pooled.port = port;
    pooled.options = QStringLiteral("application_name=scanner");
    pooled.setup.clear(); // the server's own settings: synchronized scans on
    std::vector<std::unique_ptr<OtherSession>> scanners;
    for (int i = 0; i < 3; ++i) {
        scanners.push_back(std::make_unique<OtherSession>(pooled));
        QStringList scans;
        for (int scan = 0; scan < 400; ++scan)
            scans << QStringLiteral("SELECT n FROM big OFFSET %1 LIMIT 1").arg(bigRows / 2 + 1000 * i);
        scanners.back()->send(scans);
    }
    return scanners;
}

void PoolerTest::firstPageIsTheTablesFirstRows_data()
{
    addModeRows();
}

// Each start's first page is the table's first rows, whatever the other
// clients of the pool scan meanwhile.
void PoolerTest::firstPageIsTheTablesFirstRows()
{
    QFETCH(QString, mode);
    const int port = poolerPort(mode);
    if (port <= 0)
        SKIP_UNLESS_REQUIRED(QStringLiteral("no pgbouncer in %1 pooling mode (scripts/test starts one)").arg(mode));
    OPEN_SERVER_CASE(db, QStringLiteral("postgresql"), QString(), port);
    QVERIFY(makeBigTable(db));
    const auto scanners = startScanners(db, port);
    for (int start = 0; start < starts; ++start) {
        ConnectionRegistry::shutDown();
        std::vector<qint64> first;
        const auto error = dbErrorFrom([&] {
            ResultSet result(ConnectionRegistry::connectionFor(alias), bigSelect, 16);
            first = firstValues(result.takeFirstRows());
        });
        db.seen(error);
        QVERIFY2(!error, qPrintable(describe(error)));
        QVERIFY2(first == bigValues(0, 16), qPrintable(QStringLiteral("start %1: %2").arg(start).arg(shown(first))));
    }
    for (const auto &scanner : scanners)
        QVERIFY2(scanner->failure().isEmpty(), qPrintable(scanner->failure()));
}

void PoolerTest::windowShowsTheTablesFirstRows_data()
{
    addModeRows();
}

// The same as the user sees it: the students table is a big one, and the
// grid's first rows are its first students in every start, at its first row
// (First and Prior off).
void PoolerTest::windowShowsTheTablesFirstRows()
{
    QFETCH(QString, mode);
    const int port = poolerPort(mode);
    if (port <= 0)
        SKIP_UNLESS_REQUIRED(QStringLiteral("no pgbouncer in %1 pooling mode (scripts/test starts one)").arg(mode));
    OPEN_SERVER_CASE(db, QStringLiteral("postgresql"), QString(), port);
    QVERIFY(makeBigTable(db));
    QString error;
    QVERIFY2(db.exec(QStringLiteral("DROP VIEW \"Student\""), &error) && db.exec(QStringLiteral("DROP TABLE student"), &error)
                 && db.exec(QStringLiteral("ALTER TABLE big RENAME TO student"), &error)
                 && db.exec(QStringLiteral("CREATE VIEW big AS SELECT * FROM student"), &error),
             qPrintable(error));
    const auto scanners = startScanners(db, port);
    for (int start = 0; start < starts / 2; ++start) {
        ConnectionRegistry::shutDown();
        std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
        QVERIFY(form);
        std::vector<qint64> first;
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        for (int row = 0; row < 16 && row < form->DBGrid1->model()->rowCount(); ++row)
            first.push_back(form->DBGrid1->model()->index(row, 0).data().toLongLong());
        QVERIFY2(first.size() >= 8 && first == bigValues(0, int(first.size())), // the rows on screen
                 qPrintable(QStringLiteral("start %1: %2").arg(start).arg(shown(first))));
        QCOMPARE(form->Query1->RecNo(), qint64(0));
        QVERIFY(!form->DBNavigator1->button(TDBNavigator::nbFirst)->isEnabled());
        QVERIFY(!form->DBNavigator1->button(TDBNavigator::nbPrior)->isEnabled());
        QVERIFY(form->DBNavigator1->button(TDBNavigator::nbNext)->isEnabled());
        QVERIFY(form->close());
    }
}

void PoolerTest::lastAndFarJumpsGiveTheirRows_data()
{
    addModeRows();
}

// Last counts and reads the end; a far jump counts the stretches before it
// with a peer connection in the same snapshot (through the pooler too).
void PoolerTest::lastAndFarJumpsGiveTheirRows()
{
    QFETCH(QString, mode);
    const int port = poolerPort(mode);
    if (port <= 0)
        SKIP_UNLESS_REQUIRED(QStringLiteral("no pgbouncer in %1 pooling mode (scripts/test starts one)").arg(mode));
    OPEN_SERVER_CASE(db, QStringLiteral("postgresql"), QString(), port);
    QVERIFY(makeBigTable(db));
    const auto scanners = startScanners(db, port);
    const auto error = dbErrorFrom([&] {
        ResultSet result(ConnectionRegistry::connectionFor(alias), bigSelect, 16);
        const ResultSet::Tail last = result.tail(16, 16);
        QCOMPARE(last.rowCount, bigRows);
        QCOMPARE(shown(firstValues(last.rows)), shown(bigValues(last.start, 16)));
        for (const qint64 start : {bigRows / 2, bigRows / 4 + 7, bigRows - 40000, qint64(20000)})
            QCOMPARE(shown(firstValues(result.rows(start, 16))), shown(bigValues(start, 16)));
        QCOMPARE(result.rowCount(), bigRows);
    });
    db.seen(error);
    QVERIFY2(!error, qPrintable(describe(error)));
}

void PoolerTest::createGivesUpAfterTheLockTimeout_data()
{
    addModeRows();
}

// The administrator holds a table that a new table is filled from: the
// create waits the alias's lock_timeout and ends with the engine's sentence
// while the lock is still held (should it wait until the other lets go, the
// watchdog lets go, the create succeeds and the check fails).
void PoolerTest::createGivesUpAfterTheLockTimeout()
{
    QFETCH(QString, mode);
    const int port = poolerPort(mode);
    if (port <= 0)
        SKIP_UNLESS_REQUIRED(QStringLiteral("no pgbouncer in %1 pooling mode (scripts/test starts one)").arg(mode));
    OPEN_SERVER_CASE(db, QStringLiteral("postgresql"), QString(), port);
    db.addAliasKey(QStringLiteral("lock_timeout"), QStringLiteral("1"));
    std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
    QVERIFY(form);

    OtherSession administrator(db.nativeConnection());
    const QStringList hold{QStringLiteral("BEGIN"), QStringLiteral("LOCK TABLE \"Enrollment\" IN ACCESS EXCLUSIVE MODE")};
    QVERIFY2(administrator.run(hold), qPrintable(administrator.failure()));
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.callOnTimeout([&] { administrator.send({QStringLiteral("ROLLBACK")}); });
    watchdog.start(60000);

    form->Edit1->setText(QStringLiteral("graded"));
    const QList<RecordedBox> shownBoxes = db.click(form->btntblcreate);
    QVERIFY2(shownBoxes.size() == 1, qPrintable(describeBoxes(shownBoxes)));
    const RecordedBox &report = shownBoxes.last();
    QCOMPARE(report.caption, ErrorText::Title());
    QVERIFY2(report.text.startsWith(lockTimeoutSentence(1) + QLatin1Char('\n')), qPrintable(report.text));
    QVERIFY2(report.text.contains(QLatin1String("canceling statement due to lock timeout")), qPrintable(report.text));
    QVERIFY2(watchdog.isActive(), "the create waited until the other session let go");
    watchdog.stop();
    QVERIFY2(administrator.run({QStringLiteral("ROLLBACK")}), qPrintable(administrator.failure()));

    form->Edit1->setText(QStringLiteral("graded2"));
    const QList<RecordedBox> secondTime = db.click(form->btntblcreate);
    QVERIFY2(secondTime.size() == 1, qPrintable(describeBoxes(secondTime)));
    QCOMPARE(secondTime.last().text, QStringLiteral("graded2 테이블이 생성되었습니다"));
    QVERIFY(form->close());
}

void PoolerTest::serverSeesTheProgramsName_data()
{
    addModeRows();
}

// While the program reads, the server session that serves it carries the
// program's name, not that of another client of the pool.
void PoolerTest::serverSeesTheProgramsName()
{
    QFETCH(QString, mode);
    const int port = poolerPort(mode);
    if (port <= 0)
        SKIP_UNLESS_REQUIRED(QStringLiteral("no pgbouncer in %1 pooling mode (scripts/test starts one)").arg(mode));
    OPEN_SERVER_CASE(db, QStringLiteral("postgresql"), QString(), port);
    QVERIFY(makeBigTable(db));
    const auto scanners = startScanners(db, port);
    for (int start = 0; start < 3; ++start) {
        ConnectionRegistry::shutDown();
        QString pid;
        const auto error = dbErrorFrom([&] {
            Connection &connection = ConnectionRegistry::connectionFor(alias);
            ResultSet result(connection, bigSelect, 16); // holds its snapshot: one server session
            QSqlQuery query = connection.select(QStringLiteral("SELECT pg_catalog.pg_backend_pid()"));
            pid = query.next() ? query.value(0).toString() : QString();
            query.finish();
            QString failure;
            const QString name = db.nativeConnection().run(&failure, [&](QSqlDatabase &server) {
                QSqlQuery activity(server);
                activity.exec(QStringLiteral("SELECT application_name FROM pg_catalog.pg_stat_activity WHERE pid = ")
                              + pid);
                return activity.next() ? activity.value(0).toString() : QStringLiteral("(no session %1)").arg(pid);
            });
            QVERIFY2(failure.isEmpty(), qPrintable(failure));
            QCOMPARE(name, QCoreApplication::applicationName());
        });
        db.seen(error);
        QVERIFY2(!error, qPrintable(describe(error)));
    }
}

// A pooler hands a server session to the next client with whatever it
// holds: between the program's commands its session holds none of the
// settings the program's statements need (they travel with each
// transaction), however it read, created, filled and dropped before.
void PoolerTest::noSettingStaysInTheSession()
{
    OPEN_SERVER_CASE(db, QStringLiteral("postgresql"));
    const QString settings = QStringLiteral("pg_catalog.concat_ws(' | ', pg_catalog.current_setting('lock_timeout'), "
                                            "pg_catalog.current_setting('synchronize_seqscans'), "
                                            "pg_catalog.current_setting('search_path'), "
                                            "pg_catalog.current_setting('transaction_isolation'))");
    QString serverDefaults;
    QString failure;
    serverDefaults = db.nativeConnection().run(&failure, [&](QSqlDatabase &server) {
        QSqlQuery query(server);
        query.exec(QStringLiteral("RESET ALL")); // the helpers' own session settings off
        return query.exec(QStringLiteral("SELECT ") + settings) && query.next() ? query.value(0).toString() : QString();
    });
    QVERIFY2(failure.isEmpty() && !serverDefaults.isEmpty(), qPrintable(failure));
    QVERIFY2(serverDefaults.startsWith(QLatin1String("0 | on | ")), qPrintable(serverDefaults));

    std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
    QVERIFY(form);
    Connection &connection = ConnectionRegistry::connectionFor(alias);
    // The grid's result lets its snapshot go after a pause.
    QVERIFY(QTest::qWaitFor([&] { return connection.inTransaction() == std::optional<bool>(false); }, 30000));
    QCOMPARE(sessionValue(settings), serverDefaults); // after the start and its first page
    const auto error = dbErrorFrom([&] {
        {
            ResultSet result(connection, QStringLiteral("select * From student"), 4);
            result.tail(4, 4);
            result.rows(1, 2);
        }
        QCOMPARE(sessionValue(settings), serverDefaults); // after a result's transaction
        connection.execute(QStringLiteral("CREATE TABLE scratch (n integer)"));
        QCOMPARE(sessionValue(settings), serverDefaults);
        connection.execute(QStringLiteral("INSERT INTO scratch SELECT 1"));
        QCOMPARE(sessionValue(settings), serverDefaults);
        connection.execute(QStringLiteral("DROP TABLE scratch"));
        QCOMPARE(sessionValue(settings), serverDefaults);
        // The statements themselves ran with the program's settings.
        QSqlQuery timeout = connection.select(QStringLiteral("SHOW lock_timeout"));
        QVERIFY(timeout.next());
        QCOMPARE(timeout.value(0).toString(), QStringLiteral("10s"));
        timeout.finish();
    });
    db.seen(error);
    QVERIFY2(!error, qPrintable(describe(error)));
    form->Edit1->setText(QStringLiteral("graded"));
    const QList<RecordedBox> created = db.click(form->btntblcreate);
    QVERIFY2(created.size() == 1, qPrintable(describeBoxes(created)));
    QCOMPARE(created.last().text, QStringLiteral("graded 테이블이 생성되었습니다"));
    QVERIFY(QTest::qWaitFor([&] { return connection.inTransaction() == std::optional<bool>(false); }, 30000));
    QCOMPARE(sessionValue(settings), serverDefaults); // after the window's create, fill and new grid
    QVERIFY(form->close());
}

// The tests run inside the program's application object, as the window does.
int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    PoolerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pooler.moc"
