// The engine, the window and its commands against real PostgreSQL and
// MariaDB servers, each through Qt's own driver and through ODBC, with SQLite
// (native and through ODBC) where the behaviour is meant to be the same.
// scripts/test starts the servers and describes them in TBLCREATE_TEST_PG*
// and TBLCREATE_TEST_MY* variables; without them the server rows are skipped
// (and fail where TBLCREATE_TEST_SERVERS_REQUIRED is set, as scripts/test sets it).
//
// Every test case works in a database of its own (a scratch database on the
// server, a scratch file for SQLite), so cases never see each other's tables:
// OPEN_SERVER_CASE makes it, with the alias "haksa" on it (see ServerCase).

#include "AliasConfig.h"
#include "ClientProcess.h"
#include "Connection.h"
#include "ConnectionRegistry.h"
#include "DbError.h"
#include "DbErrorCapture.h"
#include "ErrorText.h"
#include "LoginDialogAnswerer.h"
#include "MariaDbTestServer.h"
#include "OtherSession.h"
#include "PgTestServer.h"
#include "ResultSet.h"
#include "ResultSetInspector.h"
#include "RolePassword.h"
#include "ServerCase.h"
#include "ServerStopped.h"
#include "StandardErrorCapture.h"
#include "dialects/postgresql/HeapBlockIndex.h"
#include "dialects/postgresql/PgCursorReader.h"
#include "TApplication.h"
#include "TDBGrid.h"
#include "TDBGridModel.h"
#include "TDBNavigator.h"
#include "TDataSource.h"
#include "TEdit.h"
#include "TLoginDialog.h"
#include "TQuery.h"
#include "TSpeedButton.h"
#include "TestDatabase.h"
#include "TestRequirements.h"
#include "Unit1.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <QUuid>

#include <libpq-fe.h>
#include <memory>
#include <optional>

namespace {
const QString alias = QStringLiteral("haksa");

// What the window's fill statement inserts: every enrolment joined to its student.
const QString joinCountQuery =
    QStringLiteral("SELECT count(*) FROM \"Enrollment\" E INNER JOIN \"Student\" S ON (E.SNo = S.SNo)");
const qint64 demoStudents = 32;
const qint64 demoJoinRows = 104;

// A query, a data source and a navigator of their own, as the window links them.
struct Navigated
{
    TQuery query;
    TDataSource source;
    TDBNavigator navigator;

    explicit Navigated(const QString &statement)
    {
        query.setDatabaseName(alias);
        query.SQL().setLines({statement});
        source.setDataSet(&query);
        navigator.setDataSource(&source);
    }
};

QString describeBoxes(const QList<RecordedBox> &boxes)
{
    QStringList lines;
    for (const RecordedBox &box : boxes)
        lines << QStringLiteral("[%1] %2 (icon %3)").arg(box.caption, box.text).arg(int(box.icon));
    return lines.isEmpty() ? QStringLiteral("no box") : lines.join(QLatin1Char('\n'));
}

QStringList gridTitles(TDBGrid *grid)
{
    QStringList titles;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        titles << grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    return titles;
}

TApplication *application()
{
    return qobject_cast<TApplication *>(QCoreApplication::instance());
}

} // namespace

class ServerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowCreatesShowsAndDropsATable_data();
    void windowCreatesShowsAndDropsATable();

    void loginPromptAskedOnce_data();
    void loginPromptAskedOnce();
    void loginDialogSuppliesPassword_data();
    void loginDialogSuppliesPassword();
    void wrongPasswordAskedAgain_data();
    void wrongPasswordAskedAgain();
    void threeRefusalsFailTheOpening_data();
    void threeRefusalsFailTheOpening();
    void loginDialogShownAgainAfterRefusal();
    void cancelledLoginFailsTheConnection_data();
    void cancelledLoginFailsTheConnection();
    void cancelledLoginAtStartFailsTheStart_data();
    void cancelledLoginAtStartFailsTheStart();
    void passwordWithSeparatorsGetsIn_data();
    void passwordWithSeparatorsGetsIn();

    void commandAfterALostConnectionFailsAndTheNextConnects_data();
    void commandAfterALostConnectionFailsAndTheNextConnects();
    void commandAfterARestartClosesTheOpenResultAndWorks();
    void gridPageAfterARestartFailsOnceThenReadsOn_data();
    void gridPageAfterARestartFailsOnceThenReadsOn();
    void stoppedServerFailsTheStartInOneBox_data();
    void stoppedServerFailsTheStartInOneBox();
    void silentServerTimesOut_data();
    void silentServerTimesOut();

    void fourClientsWorkAtOnce_data();
    void fourClientsWorkAtOnce();
    void sameNameAtOnceMakesOneTable_data();
    void sameNameAtOnceMakesOneTable();

    void optionFilePasswordIsTakenUnlessOthersMayChangeIt_data();
    void optionFilePasswordIsTakenUnlessOthersMayChangeIt();

    void koreanNameKeepsItsCharactersAndLosesItsBlanks_data();
    void koreanNameKeepsItsCharactersAndLosesItsBlanks();
    void hostileNameNamesExactlyOneTable_data();
    void hostileNameNamesExactlyOneTable();
    void everySessionGetsItsServersSettings_data();
    void everySessionGetsItsServersSettings();
    void longStatementLetsTheProgramRepaint_data();
    void longStatementLetsTheProgramRepaint();

    void configuredOdbcDataSourceOpensAndCounts();

    void percentInNameShowsItsOwnTable_data();
    void percentInNameShowsItsOwnTable();
    void nameLongerThanTheServerKeeps_data();
    void nameLongerThanTheServerKeeps();
    void catalogNamesNameTheUsersTable_data();
    void catalogNamesNameTheUsersTable();
    void unpassableCharactersRefused_data();
    void unpassableCharactersRefused();
    void pastedLongNameReachesTheEngineWhole_data();
    void pastedLongNameReachesTheEngineWhole();
    void noticesStayOffStandardError_data();
    void noticesStayOffStandardError();
    void oneStateWhileOthersWrite_data();
    void oneStateWhileOthersWrite();
    void cursorPagesAnywhere_data();
    void cursorPagesAnywhere();
    void countPlacesEveryRow_data();
    void countPlacesEveryRow();
    void countAloneWhenNoSecondConnectionIsAllowed();
    void countsATableInASchemaWhoseNameNeedsQuotes();
    void countMeetsAWaitingAlterAndEndsInTime();

    void serverLogHoldsNoPassword();

    void idleResultLetsItsSnapshotGo_data();
    void idleResultLetsItsSnapshotGo();
    void alterAndDropGetThroughWhileTheUserReads_data();
    void alterAndDropGetThroughWhileTheUserReads();
    void commandGivesUpOnAHeldLock_data();
    void commandGivesUpOnAHeldLock();
    void lockWaitsAreBounded_data();
    void lockWaitsAreBounded();
    void sessionsNameThemselves_data();
    void sessionsNameThemselves();
    void keyPagesHoldOneStateWhileOthersWrite_data();
    void keyPagesHoldOneStateWhileOthersWrite();

private:
    // SQLite, PostgreSQL and MariaDB, each natively and through ODBC.
    static QStringList allEnginePaths()
    {
        return {QStringLiteral("sqlite"),      QStringLiteral("postgresql"),   QStringLiteral("mariadb"),
                QStringLiteral("odbc-sqlite"), QStringLiteral("odbc"),         QStringLiteral("odbc-mariadb")};
    }
    // The words of each server's refusal of a password.
    static QString refusalText(const QString &kind)
    {
        return kind.contains(QLatin1String("mariadb")) ? QStringLiteral("Access denied")
                                                       : QStringLiteral("password authentication failed");
    }
    // Refused logins so far in the server's log (PostgreSQL only; -1 elsewhere).
    static qint64 refusalsInServerLog(const AliasDatabase &db)
    {
        if (db.onMariaDb())
            return -1;
        QFile log(db.server()->logFile());
        if (!log.open(QIODevice::ReadOnly))
            return -1;
        return log.readAll().count("password authentication failed");
    }
    static void addDriverRows(const QStringList &kinds);

    const PgTestServer &m_server = PgTestServer::ofThisRun();
    QTemporaryDir m_folder;
};

void ServerTest::initTestCase()
{
    QVERIFY2(application(), "the tests run inside the program's own application object");
    // Passwords come from the login prompt only: libpq must not find one of
    // the developer's (scripts/test does the same for the whole run).
    for (const char *name : {"PGPASSWORD", "PGSERVICE", "PGSERVICEFILE", "PGOPTIONS"})
        qunsetenv(name);
    qputenv("PGPASSFILE", m_folder.filePath(QStringLiteral("no-pgpass")).toLocal8Bit());
    // Nor the developer's ~/.my.cnf: a home folder of the test's own.
    QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("home")));
    qputenv("HOME", m_folder.filePath(QStringLiteral("home")).toLocal8Bit());
    if (!m_server.isAvailable())
        qInfo("%s: the PostgreSQL and ODBC rows %s", qPrintable(m_server.unavailableReason()),
              TestRequirements::serversRequired() ? "fail" : "are skipped");
}

void ServerTest::init()
{
    ConnectionRegistry::shutDown();
    // A prompt nobody expects cancels instead of waiting for a user.
    ConnectionRegistry::setLoginPrompt([](const QString &, const QString &, QString &, QString &) {
        qWarning("the login prompt was called unexpectedly");
        return false;
    });
}

void ServerTest::cleanup()
{
    ConnectionRegistry::shutDown();
    ConnectionRegistry::setLoginPrompt(&TLoginDialog::Ask);
    AliasConfig::setConfigFileOverride(QString());
}

void ServerTest::addDriverRows(const QStringList &kinds)
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : kinds)
        QTest::newRow(qPrintable(kind)) << kind;
}

// ---------------------------------------------------------------------------
// The whole path through the window: start-up, create, refusal, drop.

void ServerTest::windowCreatesShowsAndDropsATable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("studentColumns");
    QTest::addColumn<QStringList>("tableColumns");
    QTest::addColumn<bool>("caseSensitiveNames");
    // Column names as each engine reports them: SQLite keeps the declared
    // case, PostgreSQL folds unquoted names to lower case.
    const QStringList sqliteStudents{"SNo", "SName", "Dept", "Year", "Phone"};
    const QStringList sqliteTable{"SNo", "SName", "Grade", "MidTerm", "Final", "Attendance"};
    const QStringList serverStudents{"sno", "sname", "dept", "year", "phone"};
    const QStringList serverTable{"sno", "sname", "grade", "midterm", "final", "attendance"};
    QTest::newRow("sqlite") << QStringLiteral("sqlite") << sqliteStudents << sqliteTable << false;
    QTest::newRow("postgresql") << QStringLiteral("postgresql") << serverStudents << serverTable << true;
    QTest::newRow("postgresql-socket") << QStringLiteral("postgresql-socket") << serverStudents << serverTable << true;
    QTest::newRow("odbc") << QStringLiteral("odbc") << serverStudents << serverTable << true;
    // MariaDB keeps the declared case of columns, and the case of table names (on Linux).
    QTest::newRow("mariadb") << QStringLiteral("mariadb") << sqliteStudents << sqliteTable << true;
    QTest::newRow("odbc-mariadb") << QStringLiteral("odbc-mariadb") << sqliteStudents << sqliteTable << true;
    QTest::newRow("odbc-sqlite") << QStringLiteral("odbc-sqlite") << sqliteStudents << sqliteTable << false;
    // Firebird folds unquoted names to upper case.
    const QStringList firebirdStudents{"SNO", "SNAME", "DEPT", "YEAR", "PHONE"};
    const QStringList firebirdTable{"SNO", "SNAME", "GRADE", "MIDTERM", "FINAL", "ATTENDANCE"};
    QTest::newRow("firebird") << QStringLiteral("firebird") << firebirdStudents << firebirdTable << true;
    QTest::newRow("firebird-server") << QStringLiteral("firebird-server") << firebirdStudents << firebirdTable << true;
}

void ServerTest::windowCreatesShowsAndDropsATable()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, studentColumns);
    QFETCH(QStringList, tableColumns);
    QFETCH(bool, caseSensitiveNames);
    OPEN_SERVER_CASE(db, kind);
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM student")), demoStudents);
    QCOMPARE(db.count(joinCountQuery), demoJoinRows);
    const qint64 tablesAtStart = db.tableCount();

    // Start-up: the window opens on the students.
    const std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
    QVERIFY(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(form->Query1->Active());
    QCOMPARE(form->Query1->FieldNames(), studentColumns);
    QCOMPARE(gridTitles(form->DBGrid1), studentColumns);
    QCOMPARE(form->Query1->KnownRowCount(), demoStudents);
    QVERIFY(form->Query1->RowCountComplete());
    QVERIFY(form->DBGrid1->model()->rowCount() > 0);
    QVERIFY(!form->DBGrid1->model()->index(0, 1).data().toString().isEmpty());
    QCOMPARE(db.boxes().size(), 0);

    // Create: the table holds the join, and the grid shows it.
    form->Edit1->setText(QStringLiteral("ABC"));
    db.click(form->btntblcreate);
    QVERIFY2(db.boxes().size() == 1, qPrintable(describeBoxes(db.boxes())));
    QCOMPARE(db.boxes().at(0).text, QStringLiteral("ABC 테이블이 생성되었습니다"));
    QVERIFY(db.tableExists(QStringLiteral("ABC")));
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM \"ABC\"")), demoJoinRows);
    QCOMPARE(db.tableCount(), tablesAtStart + 1);
    QCOMPARE(form->Edit1->Text(), QString());
    QCOMPARE(form->Query1->FieldNames(), tableColumns);
    QCOMPARE(gridTitles(form->DBGrid1), tableColumns);
    QVERIFY(form->DBNavigator1->button(TDBNavigator::nbLast)->isEnabled());
    QTest::mouseClick(form->DBNavigator1->button(TDBNavigator::nbLast), Qt::LeftButton);
    QCOMPARE(form->Query1->RecNo(), demoJoinRows - 1);
    QVERIFY(form->Query1->Eof());

    // The same button again right away: the edit is empty now, and the
    // database itself refuses the empty delimited name.
    db.click(form->btntblcreate);
    QVERIFY2(db.boxes().size() == 1, qPrintable(describeBoxes(db.boxes())));
    QCOMPARE(db.boxes().at(0).caption, ErrorText::Title());
    QCOMPARE(db.boxes().at(0).icon, QMessageBox::Critical);
    QVERIFY2(db.boxes().at(0).text.contains(QStringLiteral("\"\" 부근에 길이가 0인 구분 식별자가 있습니다")),
             qPrintable(db.boxes().at(0).text));
    QCOMPARE(db.tableCount(), tablesAtStart + 1);

    // The name in other case: another table where names are delimited.
    form->Edit1->setText(QStringLiteral("abc"));
    db.click(form->btntblcreate);
    QVERIFY2(db.boxes().size() == 1, qPrintable(describeBoxes(db.boxes())));
    if (caseSensitiveNames) {
        QCOMPARE(db.boxes().at(0).text, QStringLiteral("abc 테이블이 생성되었습니다"));
        QVERIFY(db.tableExists(QStringLiteral("ABC")));
        QVERIFY(db.tableExists(QStringLiteral("abc")));
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM \"abc\"")), demoJoinRows);
        QCOMPARE(db.tableCount(), tablesAtStart + 2);
    } else {
        QCOMPARE(db.boxes().at(0).icon, QMessageBox::Critical);
        QVERIFY2(db.boxes().at(0).text.contains(QLatin1String("already exists")), qPrintable(db.boxes().at(0).text));
        QCOMPARE(db.tableCount(), tablesAtStart + 1);
    }

    // Drop, confirmed with Yes.
    db.boxAnswerer().plan(BoxAnswer::press(QMessageBox::Yes));
    form->Edit2->setText(QStringLiteral("ABC"));
    db.click(form->btntbldelete);
    QVERIFY2(db.boxes().size() == 2, qPrintable(describeBoxes(db.boxes())));
    QCOMPARE(db.boxes().at(0).text, QStringLiteral("ABC이라는 테이블을 삭제할까"));
    QCOMPARE(db.boxes().at(1).text, QStringLiteral("ABC테이블이 삭제되었다"));
    QVERIFY(!db.tableExists(QStringLiteral("ABC")));
    QCOMPARE(form->Edit2->Text(), QString());
    if (caseSensitiveNames) {
        QVERIFY(db.tableExists(QStringLiteral("abc")));
        db.boxAnswerer().plan(BoxAnswer::press(QMessageBox::Yes));
        form->Edit2->setText(QStringLiteral("abc"));
        db.click(form->btntbldelete);
        QVERIFY2(db.boxes().size() == 2, qPrintable(describeBoxes(db.boxes())));
        QVERIFY(!db.tableExists(QStringLiteral("abc")));
    }
    QCOMPARE(db.tableCount(), tablesAtStart);

    // One connection for the whole session: asked for the password once.
    QCOMPARE(db.loginPrompts().size(), db.onServer() ? 1 : 0);
}

// ---------------------------------------------------------------------------
// The password.

void ServerTest::loginPromptAskedOnce_data()
{
    addDriverRows({QStringLiteral("postgresql"), QStringLiteral("postgresql-socket"), QStringLiteral("odbc")});
}

void ServerTest::loginPromptAskedOnce()
{
    QFETCH(QString, kind);
    OPEN_SERVER_CASE(db, kind);

    QString user;
    const auto error = dbErrorFrom([&] {
        QSqlQuery query = ConnectionRegistry::connectionFor(alias).select(QStringLiteral("SELECT current_user"));
        if (query.next())
            user = query.value(0).toString();
    });
    db.seen(error);
    QVERIFY2(!error, qPrintable(describe(error)));
    QCOMPARE(user, m_server.user());
    QCOMPARE(db.loginPrompts().size(), 1);
    QCOMPARE(db.loginPrompts().at(0).alias, alias);
    QCOMPARE(db.loginPrompts().at(0).user, db.user());

    // The window uses the same connection: no second question.
    const std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
    QVERIFY(form);
    QCOMPARE(form->Query1->KnownRowCount(), demoStudents);
    QCOMPARE(db.loginPrompts().size(), 1);
    QCOMPARE(db.boxes().size(), 0);
}

void ServerTest::loginDialogSuppliesPassword_data()
{
    addDriverRows({QStringLiteral("postgresql"), QStringLiteral("odbc"), QStringLiteral("mariadb"),
                   QStringLiteral("odbc-mariadb")});
}

void ServerTest::loginDialogSuppliesPassword()
{
    QFETCH(QString, kind);
    OPEN_SERVER_CASE(db, kind);
    // On PostgreSQL a password of the test's own, so that the run's (which
    // the test's environment holds) cannot hide a copy.
    const bool ownPassword = !db.onMariaDb();
    const QString password = ownPassword ? QStringLiteral("Own") + QUuid::createUuid().toString(QUuid::Id128) : db.password();
    std::optional<RolePassword> changed;
    if (ownPassword) {
        changed.emplace(m_server, password);
        QVERIFY2(changed->changed(), qPrintable(changed->error()));
    }
    LoginDialogAnswerer dialog(true, password);

    // Whatever the drivers write to standard error while logging in is kept
    // aside and checked, then passed on.
    StandardErrorCapture standardError;
    Tfrmtblcreate *form = nullptr;
    const bool created = application()->CreateForm(form);
    const QByteArray written = standardError.finish();
    QVERIFY(created);
    db.seen(db.boxes());
    QVERIFY2(db.boxes().isEmpty(), qPrintable(describeBoxes(db.boxes())));
    QVERIFY(form);
    QVERIFY(form->Query1->Active());
    QCOMPARE(form->Query1->KnownRowCount(), demoStudents);
    QCOMPARE(dialog.shown, 1);
    QCOMPARE(dialog.userShown, db.user());
    QVERIFY(dialog.passwordHidden);
    QVERIFY(dialog.passwordTyped);
    // The application keeps the window; its query must not outlive the connection.
    form->Query1->Close();
    form->hide();
    // No copy of the password outside the process's memory: not in its
    // environment, its command line, what it wrote, nor the server's log.
    const QByteArray secret = password.toUtf8();
    for (const char *file : {"/proc/self/environ", "/proc/self/cmdline"}) {
        QFile proc(QString::fromLatin1(file));
        QVERIFY(proc.open(QIODevice::ReadOnly));
        QVERIFY2(!ownPassword || !proc.readAll().contains(secret), file);
    }
    QVERIFY(!qgetenv("PGPASSWORD").contains(secret) && !qgetenv("MYSQL_PWD").contains(secret));
    QVERIFY2(!written.contains(secret), "the password was written to standard error");
    QFile log(db.server()->logFile());
    if (log.open(QIODevice::ReadOnly))
        QVERIFY2(!log.readAll().contains(secret), "the password is in the server's log");
}

void ServerTest::wrongPasswordAskedAgain_data()
{
    addDriverRows({QStringLiteral("postgresql"), QStringLiteral("postgresql-socket"), QStringLiteral("odbc"),
                   QStringLiteral("mariadb"), QStringLiteral("odbc-mariadb")});
}

// A refused password brings the prompt back with the server's answer in it,
// and the right one then gets in: one opening, no error.
void ServerTest::wrongPasswordAskedAgain()
{
    QFETCH(QString, kind);
    OPEN_SERVER_CASE(db, kind);
    const QString wrong = QStringLiteral("Wrong") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    const qint64 refusalsBefore = refusalsInServerLog(db);
    db.answerLogin({wrong, db.password()});

    const auto error = dbErrorFrom([&] { ConnectionRegistry::connectionFor(alias).execute(QStringLiteral("SELECT 1")); });
    db.seen(error);
    QVERIFY2(!error, qPrintable(describe(error)));
    QCOMPARE(db.loginPrompts().size(), 2);
    QCOMPARE(db.loginPrompts().at(0).reason, QString()); // nothing was refused yet: only a password is missing
    QVERIFY2(db.loginPrompts().at(1).reason.contains(refusalText(kind), Qt::CaseInsensitive),
             qPrintable(db.loginPrompts().at(1).reason));
    QVERIFY(!db.loginPrompts().at(1).reason.contains(wrong));
    QCOMPARE(db.loginPrompts().at(1).user, db.user());
    QCOMPARE(db.boxes().size(), 0);
    // The server saw the wrong password once, and no other failed login.
    if (refusalsBefore >= 0)
        QCOMPARE(refusalsInServerLog(db), refusalsBefore + 1);
}

void ServerTest::threeRefusalsFailTheOpening_data()
{
    addDriverRows({QStringLiteral("postgresql"), QStringLiteral("odbc"), QStringLiteral("mariadb"),
                   QStringLiteral("odbc-mariadb")});
}

// Three refused passwords in a row end the opening with the server's message;
// the next command asks anew and can get in.
void ServerTest::threeRefusalsFailTheOpening()
{
    QFETCH(QString, kind);
    OPEN_SERVER_CASE(db, kind);
    const QString wrong = QStringLiteral("Wrong") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    db.answerLogin({wrong, wrong, wrong, db.password()});

    const auto error = dbErrorFrom([&] { ConnectionRegistry::connectionFor(alias).execute(QStringLiteral("SELECT 1")); });
    db.seen(error);
    QVERIFY2(error, "a wrong password was accepted");
    QVERIFY2(error->engineMessage().contains(refusalText(kind), Qt::CaseInsensitive), qPrintable(describe(error)));
    QCOMPARE(error->alias(), alias);
    QVERIFY(!error->message().contains(wrong));
    QCOMPARE(db.loginPrompts().size(), 3);

    const auto second = dbErrorFrom([&] { ConnectionRegistry::connectionFor(alias).execute(QStringLiteral("SELECT 1")); });
    db.seen(second);
    QVERIFY2(!second, qPrintable(describe(second)));
    QCOMPARE(db.loginPrompts().size(), 4);
    QCOMPARE(db.boxes().size(), 0);
}

// At the program's start: the login dialog comes back with the server's
// answer in it, and the window opens with the right password.
void ServerTest::loginDialogShownAgainAfterRefusal()
{
    const QString kind = QStringLiteral("postgresql");
    OPEN_SERVER_CASE(db, kind);
    LoginDialogAnswerer dialog(true, {QStringLiteral("not-the-password"), db.password()});

    Tfrmtblcreate *form = nullptr;
    QVERIFY(application()->CreateForm(form));
    db.seen(db.boxes());
    QVERIFY2(db.boxes().isEmpty(), qPrintable(describeBoxes(db.boxes())));
    QVERIFY(form);
    QCOMPARE(form->Query1->KnownRowCount(), demoStudents);
    QCOMPARE(dialog.shown, 2);
    QCOMPARE(dialog.reasonsShown.value(0), QString());
    QVERIFY2(dialog.reasonsShown.value(1).contains(refusalText(kind)), qPrintable(dialog.reasonsShown.value(1)));
    form->Query1->Close();
    form->hide();
}

void ServerTest::cancelledLoginFailsTheConnection_data()
{
    addDriverRows({QStringLiteral("postgresql"), QStringLiteral("odbc")});
}

void ServerTest::cancelledLoginFailsTheConnection()
{
    QFETCH(QString, kind);
    OPEN_SERVER_CASE(db, kind);
    db.answerLogin({}); // cancels

    const auto error = dbErrorFrom([&] { ConnectionRegistry::connectionFor(alias).execute(QStringLiteral("SELECT 1")); });
    db.seen(error);
    QVERIFY2(error, "the engine connected without a password");
    QCOMPARE(error->engineMessage(), QStringLiteral("로그인이 취소되었습니다"));
    QCOMPARE(error->alias(), alias);
    QCOMPARE(db.loginPrompts().size(), 1);
    QCOMPARE(db.boxes().size(), 0);
}

void ServerTest::cancelledLoginAtStartFailsTheStart_data()
{
    addDriverRows({QStringLiteral("postgresql"), QStringLiteral("odbc")});
}

void ServerTest::cancelledLoginAtStartFailsTheStart()
{
    QFETCH(QString, kind);
    OPEN_SERVER_CASE(db, kind);
    LoginDialogAnswerer dialog(false, QString());

    Tfrmtblcreate *form = nullptr;
    QVERIFY(!application()->CreateForm(form));
    QVERIFY(!form);
    QCOMPARE(dialog.shown, 1);
    db.seen(db.boxes());
    QVERIFY2(db.boxes().size() == 1, qPrintable(describeBoxes(db.boxes())));
    QCOMPARE(db.boxes().at(0).caption, QStringLiteral("Application Error"));
    QCOMPARE(db.boxes().at(0).icon, QMessageBox::Critical);
    QVERIFY2(db.boxes().at(0).text.contains(QStringLiteral("로그인이 취소되었습니다")), qPrintable(db.boxes().at(0).text));
}

// A password may hold anything a user can type, including what separates
// the parts of a connection text (';', '=', quotes, braces, blanks).
void ServerTest::passwordWithSeparatorsGetsIn_data()
{
    addDriverRows({QStringLiteral("postgresql"), QStringLiteral("postgresql-socket"), QStringLiteral("odbc")});
}

void ServerTest::passwordWithSeparatorsGetsIn()
{
    QFETCH(QString, kind);
    OPEN_SERVER_CASE(db, kind);
    const QString password = QStringLiteral(" pw;x=1 'q' \\b {c}} 비밀 ");
    RolePassword changed(m_server, password);
    QVERIFY2(changed.changed(), qPrintable(changed.error()));
    db.answerLogin({password});
    db.keepSecret(password); // no message may show it

    const std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
    QVERIFY(form);
    QCOMPARE(form->Query1->KnownRowCount(), demoStudents);
    QCOMPARE(db.loginPrompts().size(), 1);
    QCOMPARE(db.boxes().size(), 0);
}

// MariaDB: the password from the user's option file, as the client tools
// take it; a file that anybody may change is ignored, as they ignore it.
void ServerTest::optionFilePasswordIsTakenUnlessOthersMayChangeIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("worldWritable");
    QTest::addColumn<int>("prompts");
    const QString password = MariaDbTestServer::ofThisRun().password();
    QTest::newRow("client group") << QStringLiteral("[client]\npassword = %1\n").arg(password) << false << 0;
    QTest::newRow("quoted, last wins")
        << QStringLiteral("# mine\n[mysqld]\npassword=x\n[client-mariadb]\npassword=wrong\npassword=\"%1\"\n").arg(password)
        << false << 0;
    QTest::newRow("other group") << QStringLiteral("[mysqldump]\npassword = %1\n").arg(password) << false << 1;
    QTest::newRow("world-writable") << QStringLiteral("[client]\npassword = %1\n").arg(password) << true << 1;
}

void ServerTest::optionFilePasswordIsTakenUnlessOthersMayChangeIt()
{
    QFETCH(QString, text);
    QFETCH(bool, worldWritable);
    QFETCH(int, prompts);
    OPEN_SERVER_CASE(db, QStringLiteral("mariadb"));
    QFile file(QDir::homePath() + QStringLiteral("/.my.cnf"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();
    const auto remove = qScopeGuard([&file] { file.remove(); });
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                | (worldWritable ? QFileDevice::WriteOther | QFileDevice::ReadOther : QFileDevice::Permissions())));

    const auto error = dbErrorFrom([&] { ConnectionRegistry::connectionFor(alias).execute(QStringLiteral("SELECT 1")); });
    db.seen(error);
    QVERIFY2(!error, qPrintable(describe(error)));
    QCOMPARE(db.loginPrompts().size(), prompts);
}

// A Hangul name with blanks around it: the blanks go, the name keeps its
// characters on the way through the driver and back.
void ServerTest::koreanNameKeepsItsCharactersAndLosesItsBlanks_data()
{
    addDriverRows(allEnginePaths() << QStringLiteral("firebird") << QStringLiteral("firebird-server"));
}

void ServerTest::koreanNameKeepsItsCharactersAndLosesItsBlanks()
{
    QFETCH(QString, kind);
    OPEN_SERVER_CASE(db, kind);
    const std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
    QVERIFY(form);

    const QString name = QStringLiteral("성적표 2학기");
    form->Edit1->setText(QStringLiteral("  ") + name + QStringLiteral(" "));
    QTest::mouseClick(form->btntblcreate, Qt::LeftButton);
    db.seen(db.boxes());
    QVERIFY2(db.boxes().size() == 1, qPrintable(describeBoxes(db.boxes())));
    QCOMPARE(db.boxes().at(0).icon, QMessageBox::NoIcon);
    QVERIFY(db.tableExists(name));
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(name)), demoJoinRows);
    QCOMPARE(form->Query1->KnownRowCount(), demoJoinRows);
    QVERIFY(!form->Query1->Value(0, 1).toString().trimmed().isEmpty());

    db.boxAnswerer().plan(BoxAnswer::press(QMessageBox::Yes));
    form->Edit2->setText(name);
    db.click(form->btntbldelete);
    QVERIFY2(db.boxes().size() == 2, qPrintable(describeBoxes(db.boxes())));
    QCOMPARE(db.boxes().at(1).text, name + QStringLiteral("테이블이 삭제되었다"));
    QVERIFY(!db.tableExists(name));
}

// Names that look like SQL, quotes and comment marks: each names exactly one
// table on every engine path, and an error about one is read to its end.
void ServerTest::hostileNameNamesExactlyOneTable_data()
{
    addDriverRows(allEnginePaths() << QStringLiteral("firebird") << QStringLiteral("firebird-server"));
}

void ServerTest::hostileNameNamesExactlyOneTable()
{
    QFETCH(QString, kind);
    OPEN_SERVER_CASE(db, kind);
    const std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
    QVERIFY(form);
    const qint64 tablesAtStart = db.tableCount();

    const QStringList names{QStringLiteral("a\"b"), QStringLiteral("x\";DROP TABLE student;--"),
                            QStringLiteral("t/*c*/ -- d"), QStringLiteral("'q'"), QStringLiteral("back`tick"),
                            QStringLiteral("성적 \"표\"")};
    for (const QString &name : names) {
        form->Edit1->setText(name);
        db.click(form->btntblcreate);
        QVERIFY2(db.boxes().size() == 1, qPrintable(name + QLatin1Char('\n') + describeBoxes(db.boxes())));
        QCOMPARE(db.boxes().at(0).text, name + QStringLiteral(" 테이블이 생성되었습니다"));
        QVERIFY2(db.tableExists(name), qPrintable(name));
        QCOMPARE(db.tableCount(), tablesAtStart + 1);
        QCOMPARE(form->Query1->KnownRowCount(), demoJoinRows);

        // The same name again: the server's refusal, whole and nothing after it.
        form->Edit1->setText(name);
        db.click(form->btntblcreate);
        QVERIFY2(db.boxes().size() == 1, qPrintable(describeBoxes(db.boxes())));
        const QString refusal = db.boxes().at(0).text;
        QCOMPARE(db.boxes().at(0).icon, QMessageBox::Critical);
        QVERIFY2(refusal.contains(QLatin1String("already exists")), qPrintable(refusal));
        QVERIFY2(!refusal.contains(QChar(0)) && !refusal.contains(QChar(QChar::ReplacementCharacter)),
                 qPrintable(refusal.toUtf8().toHex()));

        db.boxAnswerer().plan(BoxAnswer::press(QMessageBox::Yes));
        form->Edit2->setText(name);
        db.click(form->btntbldelete);
        QVERIFY2(db.boxes().size() == 2, qPrintable(describeBoxes(db.boxes())));
        QVERIFY2(!db.tableExists(name), qPrintable(name));
        QCOMPARE(db.tableCount(), tablesAtStart);
    }
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM student")), demoStudents);
}

// Every session gets its server's settings, natively and through ODBC, and
// again after the connection was made anew.
void ServerTest::everySessionGetsItsServersSettings_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");
    const QString sqlMode = QStringLiteral("SELECT CONCAT(',', @@SESSION.sql_mode, ',') LIKE '%,ANSI_QUOTES,%'");
    const QString seqscans = QStringLiteral("SHOW synchronize_seqscans");
    QTest::newRow("postgresql") << QStringLiteral("postgresql") << seqscans << QStringLiteral("off");
    QTest::newRow("odbc") << QStringLiteral("odbc") << seqscans << QStringLiteral("off");
    QTest::newRow("mariadb") << QStringLiteral("mariadb") << sqlMode << QStringLiteral("1");
    QTest::newRow("odbc-mariadb") << QStringLiteral("odbc-mariadb") << sqlMode << QStringLiteral("1");
}

void ServerTest::everySessionGetsItsServersSettings()
{
    QFETCH(QString, kind);
    QFETCH(QString, query);
    QFETCH(QString, expected);
    OPEN_SERVER_CASE(db, kind);
    auto setting = [&] {
        QString value;
        const auto error = dbErrorFrom([&] {
            QSqlQuery result = ConnectionRegistry::connectionFor(alias).select(query);
            if (result.next())
                value = result.value(0).toString();
        });
        db.seen(error);
        return error ? describe(error) : value;
    };
    QCOMPARE(setting(), expected);
    QString controlError;
    QVERIFY2(db.controlServer(QStringLiteral("restart"), &controlError), qPrintable(controlError));
    QString afterRestart = setting(); // may meet the dropped connection first
    if (afterRestart != expected)
        afterRestart = setting();
    QCOMPARE(afterRestart, expected);
}


// ---------------------------------------------------------------------------
// Names that must name exactly the table typed, and no other.

namespace {
// One row for every kind of database and every name.
void addKindAndNameRows(const QStringList &kinds, const QStringList &names)
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    for (const QString &kind : kinds)
        for (const QString &name : names)
            QTest::newRow(qPrintable(kind + QLatin1Char(' ') + name)) << kind << name;
}
} // namespace

void ServerTest::percentInNameShowsItsOwnTable_data()
{
    addKindAndNameRows({"sqlite", "postgresql", "odbc"}, {"t%2", "%1%2", "a%L1", "%3 %2 %1", "t%256"});
}

// Placeholders of Qt's string formatting inside a name stay text: the grid
// shows the new table, not one whose name a page number completed (t%2 with
// 256 rows a page would be t256).
void ServerTest::percentInNameShowsItsOwnTable()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    OPEN_SERVER_CASE(db, kind);
    db.exec(QStringLiteral("CREATE TABLE t256 (decoy integer); INSERT INTO t256 VALUES (1);"
                           "CREATE TABLE \"%1 %2 %3\" (decoy integer); CREATE TABLE \"256\" (decoy integer)"));
    const qint64 tablesBefore = db.tableCount();
    const std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
    QVERIFY(form);

    form->Edit1->setText(name);
    QList<RecordedBox> shown = db.click(form->btntblcreate);
    QVERIFY2(shown.size() == 1, qPrintable(describeBoxes(shown)));
    QCOMPARE(shown.at(0).text, name + QStringLiteral(" 테이블이 생성되었습니다"));
    QVERIFY(db.tableExists(name));
    QCOMPARE(db.tableCount(), tablesBefore + 1);
    QCOMPARE(form->Query1->FieldNames().size(), 6);
    QCOMPARE(form->Query1->FieldNames().at(0).toLower(), QStringLiteral("sno"));
    form->Query1->Last();
    QCOMPARE(form->Query1->RecNo(), demoJoinRows - 1);

    db.boxAnswerer().plan(BoxAnswer::press(QMessageBox::Yes));
    form->Edit2->setText(name);
    shown = db.click(form->btntbldelete);
    QVERIFY2(shown.size() == 2, qPrintable(describeBoxes(shown)));
    QCOMPARE(shown.at(1).text, name + QStringLiteral("테이블이 삭제되었다"));
    QVERIFY(!db.tableExists(name));
    QCOMPARE(db.tableCount(), tablesBefore);
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM t256")), qint64(1));
}

void ServerTest::nameLongerThanTheServerKeeps_data()
{
    addDriverRows({QStringLiteral("sqlite"), QStringLiteral("postgresql"), QStringLiteral("odbc")});
}

// PostgreSQL keeps the first 63 bytes of a name and says so only in a
// notice. Two names that agree in their first 63 bytes would then be one
// table: creating A and deleting B would drop A. The engine refuses such a
// name before any statement runs; SQLite keeps names whole.
void ServerTest::nameLongerThanTheServerKeeps()
{
    QFETCH(QString, kind);
    OPEN_SERVER_CASE(db, kind);
    const std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
    QVERIFY(form);
    const QString longest = QString(21, QChar(0xD559)); // 학 x 21: 63 bytes in UTF-8
    const QString a = longest + QStringLiteral("_2023년_1학기_성적");
    const QString b = longest + QStringLiteral("_2024년_2학기_졸업생");
    QCOMPARE(longest.toUtf8().size(), 63);

    // 63 bytes still fit.
    form->Edit1->setText(longest);
    QList<RecordedBox> shown = db.click(form->btntblcreate);
    QVERIFY2(shown.size() == 1 && shown.at(0).icon == QMessageBox::NoIcon, qPrintable(describeBoxes(shown)));
    QVERIFY(db.tableExists(longest));
    const qint64 tables = db.tableCount();

    form->Edit1->setText(a);
    shown = db.click(form->btntblcreate);
    QVERIFY2(shown.size() == 1, qPrintable(describeBoxes(shown)));
    if (!db.onServer()) {
        QCOMPARE(shown.at(0).text, a + QStringLiteral(" 테이블이 생성되었습니다"));
        QVERIFY(db.tableExists(a));
        QVERIFY(db.tableExists(longest));
        return;
    }
    QCOMPARE(shown.at(0).icon, QMessageBox::Critical);
    QVERIFY2(shown.at(0).text.contains(QStringLiteral("86바이트이지만, 이 서버는 이름의 처음 63바이트만 보관합니다")),
             qPrintable(shown.at(0).text));
    QCOMPARE(db.tableCount(), tables);
    QCOMPARE(form->Edit1->Text(), a);
    QVERIFY(!form->Query1->Active());

    // Deleting B must not drop the table of its first 63 bytes.
    db.boxAnswerer().plan(BoxAnswer::press(QMessageBox::Yes));
    form->Edit2->setText(b);
    shown = db.click(form->btntbldelete);
    QVERIFY2(shown.size() == 2, qPrintable(describeBoxes(shown)));
    QCOMPARE(shown.at(1).icon, QMessageBox::Critical);
    QVERIFY2(shown.at(1).text.contains(QStringLiteral("바이트이지만")), qPrintable(shown.at(1).text));
    QVERIFY(db.tableExists(longest));
    QCOMPARE(db.tableCount(), tables);
    QCOMPARE(form->Edit2->Text(), b);
}

void ServerTest::catalogNamesNameTheUsersTable_data()
{
    addKindAndNameRows({"postgresql", "odbc"}, {"pg_class", "pg_type", "pg_tables", "pg_settings", "pg_namespace"});
}

// The catalog's relations are found before the search path unless the path
// lists the catalog. A table of a catalog name is still the user's own in
// every statement of a command, and the catalog is never touched.
void ServerTest::catalogNamesNameTheUsersTable()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    OPEN_SERVER_CASE(db, kind);
    const QString catalogRows = QStringLiteral("SELECT count(*) FROM pg_catalog.%1").arg(name);
    const qint64 catalogBefore = db.count(catalogRows);
    QVERIFY(catalogBefore > 0);
    const std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
    QVERIFY(form);
    QCOMPARE(form->Query1->KnownRowCount(), demoStudents);

    form->Edit1->setText(name);
    QList<RecordedBox> shown = db.click(form->btntblcreate);
    QVERIFY2(shown.size() == 1, qPrintable(describeBoxes(shown)));
    QCOMPARE(shown.at(0).text, name + QStringLiteral(" 테이블이 생성되었습니다"));
    QVERIFY(db.tableExists(name));
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM public.%1").arg(name)), demoJoinRows);
    QCOMPARE(form->Query1->FieldNames(), (QStringList{"sno", "sname", "grade", "midterm", "final", "attendance"}));
    form->Query1->Last();
    QCOMPARE(form->Query1->RecNo(), demoJoinRows - 1);

    for (int drop = 0; drop < 2; ++drop) {
        db.boxAnswerer().plan(BoxAnswer::press(QMessageBox::Yes));
        form->Edit2->setText(name);
        shown = db.click(form->btntbldelete);
        QVERIFY2(shown.size() == 2, qPrintable(describeBoxes(shown)));
        if (drop == 0) {
            QCOMPARE(shown.at(1).text, name + QStringLiteral("테이블이 삭제되었다"));
        } else {
            // The second drop finds only the catalog's, which the server refuses.
            QCOMPARE(shown.at(1).icon, QMessageBox::Critical);
        }
        QVERIFY(!db.tableExists(name));
        QVERIFY(db.count(catalogRows) > 0);
    }
}

void ServerTest::unpassableCharactersRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("complaint");
    const QString nul = QStringLiteral("NUL 문자(U+0000)");
    const QString half = QStringLiteral("UTF-16 서로게이트 쌍의 절반");
    const QList<std::pair<QString, QString>> names{
        {QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"), nul},
        {QStringLiteral("성") + QChar(0) + QStringLiteral("적") + QChar(0) + QStringLiteral("표"), nul},
        {QStringLiteral("ab") + QChar(0xD800) + QStringLiteral("cd"), half + QStringLiteral("(U+D800)")},
        {QStringLiteral("성적") + QChar(0xDC01), half + QStringLiteral("(U+DC01)")},
        {QString(QChar(0xDBFF)) + QStringLiteral("\""), half + QStringLiteral("(U+DBFF)")},
    };
    for (const QString &kind : {QStringLiteral("sqlite"), QStringLiteral("postgresql"), QStringLiteral("odbc")})
        for (int i = 0; i < names.size(); ++i)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(kind, QString::number(i)))) << kind << names[i].first
                                                                                         << names[i].second;
    // Two ODBC drivers pass on less than the others: SQLite's sends a
    // character beyond U+FFFF as other bytes, MariaDB's reads past the end
    // of a statement holding a unit whose low byte is 0xD8-0xDB.
    QTest::newRow("odbc-sqlite beyond U+FFFF") << QStringLiteral("odbc-sqlite")
                                               << QStringLiteral("성적") + QString::fromUcs4(U"\U0001F600")
                                               << QStringLiteral("U+FFFF 너머의 문자(U+1F600)");
    QTest::newRow("odbc-mariadb U+B7D9") << QStringLiteral("odbc-mariadb") << QStringLiteral("럙삱")
                                         << QStringLiteral("문자 U+B7D9이(가)");
    QTest::newRow("odbc-mariadb U+1F4D8") << QStringLiteral("odbc-mariadb")
                                          << QStringLiteral("책") + QString::fromUcs4(U"\U0001F4D8")
                                          << QStringLiteral("U+FFFF 너머의 문자(U+1F4D8)");
}

// A NUL ends the text for the drivers and a lone surrogate has no UTF-8 form:
// the statement would name another table, or fail with a message about
// something else. The engine refuses it, and what a path's driver cannot
// pass, and says what is wrong.
void ServerTest::unpassableCharactersRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, complaint);
    OPEN_SERVER_CASE(db, kind);
    const qint64 tables = db.tableCount();
    const std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
    QVERIFY(form);

    form->Edit1->setText(name);
    QList<RecordedBox> shown = db.click(form->btntblcreate);
    QVERIFY2(shown.size() == 1, qPrintable(describeBoxes(shown)));
    QCOMPARE(shown.at(0).icon, QMessageBox::Critical);
    QVERIFY2(shown.at(0).text.contains(QStringLiteral("이름 \"")) && shown.at(0).text.contains(complaint),
             qPrintable(shown.at(0).text));
    QCOMPARE(db.tableCount(), tables);
    QCOMPARE(form->Edit1->Text(), name);

    db.boxAnswerer().plan(BoxAnswer::press(QMessageBox::Yes));
    form->Edit2->setText(name);
    shown = db.click(form->btntbldelete);
    QVERIFY2(shown.size() == 2, qPrintable(describeBoxes(shown)));
    QVERIFY2(shown.at(1).text.contains(complaint), qPrintable(shown.at(1).text));
    QCOMPARE(db.tableCount(), tables);
}

void ServerTest::pastedLongNameReachesTheEngineWhole_data()
{
    addDriverRows({QStringLiteral("sqlite"), QStringLiteral("postgresql")});
}

// A pasted name far longer than Qt's default edit limit (32767) arrives
// whole: SQLite makes a table of exactly that name, PostgreSQL refuses it.
void ServerTest::pastedLongNameReachesTheEngineWhole()
{
    QFETCH(QString, kind);
    OPEN_SERVER_CASE(db, kind);
    const qint64 tables = db.tableCount();
    const std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
    QVERIFY(form);

    QString name;
    for (int i = 0; name.size() < 100000; ++i)
        name += QStringLiteral("성적%1_").arg(i);
    name.truncate(100000);
    QApplication::clipboard()->setText(name);
    form->Edit1->setText(QString());
    form->Edit1->paste();
    QCOMPARE(form->Edit1->Text().size(), name.size());

    QList<RecordedBox> shown = db.click(form->btntblcreate);
    QVERIFY2(shown.size() == 1, qPrintable(describeBoxes(shown)));
    if (db.onServer()) {
        QCOMPARE(shown.at(0).icon, QMessageBox::Critical);
        QVERIFY2(shown.at(0).text.contains(QStringLiteral("바이트이지만, 이 서버는 이름의 처음 63바이트만 보관합니다")),
                 qPrintable(shown.at(0).text.left(300)));
        QCOMPARE(db.tableCount(), tables);
        return;
    }
    QVERIFY2(shown.at(0).text == name + QStringLiteral(" 테이블이 생성되었습니다"), qPrintable(shown.at(0).text.left(300)));
    QVERIFY(db.tableExists(name));
    QCOMPARE(db.tableCount(), tables + 1);
    form->Query1->Last();
    QCOMPARE(form->Query1->RecNo(), demoJoinRows - 1);
}

void ServerTest::noticesStayOffStandardError_data()
{
    addDriverRows({QStringLiteral("postgresql"), QStringLiteral("postgresql-socket")});
}

// The server's notices never reach standard error; a notice sent with a
// failure is part of that failure's message.
void ServerTest::noticesStayOffStandardError()
{
    QFETCH(QString, kind);
    OPEN_SERVER_CASE(db, kind);
    Connection &connection = ConnectionRegistry::connectionFor(alias);
    const QString reason = QStringLiteral("the reason 이유");

    std::optional<DbError> error;
    StandardErrorCapture standardError;
    for (const bool withProgress : {false, true}) {
        ConnectionRegistry::setStatementProgress(withProgress ? std::function<void()>([] {}) : nullptr);
        connection.execute(QStringLiteral("DROP TABLE IF EXISTS \"no such table\""));
        connection.execute(QStringLiteral("DO $$BEGIN RAISE WARNING 'a warning nobody needs'; END$$"));
        error = dbErrorFrom([&] {
            connection.execute(
                QStringLiteral("DO $$BEGIN RAISE NOTICE '%1'; RAISE EXCEPTION 'the failure'; END$$").arg(reason));
        });
        db.seen(error);
        if (!error || !error->engineMessage().contains(reason))
            break;
    }
    const QByteArray written = standardError.finish();
    ConnectionRegistry::setStatementProgress([] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    QVERIFY2(written.isEmpty(), written.constData());
    QVERIFY2(error, "the failing statement did not fail");
    QVERIFY2(error->engineMessage().contains(QStringLiteral("the failure")), qPrintable(describe(error)));
    QVERIFY2(error->engineMessage().contains(reason), qPrintable(describe(error)));
    QVERIFY2(!error->engineMessage().contains(QStringLiteral("nobody needs")), qPrintable(describe(error)));
}

// ---------------------------------------------------------------------------
// A server that goes away.

void ServerTest::commandAfterALostConnectionFailsAndTheNextConnects_data()
{
    addDriverRows({QStringLiteral("postgresql"), QStringLiteral("postgresql-socket"), QStringLiteral("odbc"),
                   QStringLiteral("mariadb"), QStringLiteral("odbc-mariadb")});
}

void ServerTest::commandAfterALostConnectionFailsAndTheNextConnects()
{
    QFETCH(QString, kind);
    OPEN_SERVER_CASE(db, kind);
    const std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
    QVERIFY(form);
    QCOMPARE(db.loginPrompts().size(), 1);
    // No open result: its snapshot would meet the dropped connection first
    // (see commandAfterARestartClosesTheOpenResultAndWorks).
    form->Query1->Close();

    QString controlError;
    QVERIFY2(db.controlServer(QStringLiteral("restart"), &controlError), qPrintable(controlError));

    // The first command after the restart meets the dropped connection: it
    // fails cleanly with the server's word for it, reported by the top-level box.
    QElapsedTimer timer;
    timer.start();
    form->Edit1->setText(QStringLiteral("After_Restart"));
    QTest::mouseClick(form->btntblcreate, Qt::LeftButton);
    db.seen(db.boxes());
    QVERIFY2(timer.elapsed() < 60000, "the command after the restart took more than a minute");
    QVERIFY2(db.boxes().size() == 1, qPrintable(describeBoxes(db.boxes())));
    const RecordedBox failure = db.boxes().at(0);
    qInfo("%s: first command after the restart: %s", qPrintable(kind), qPrintable(failure.text));
    if (kind == QLatin1String("odbc-mariadb")) {
        // MariaDB's ODBC driver answers SQL_ATTR_CONNECTION_DEAD with a round
        // trip, so the engine connects anew before the command; the session
        // settings come with it (the delimited name is a name).
        QCOMPARE(failure.text, QStringLiteral("After_Restart 테이블이 생성되었습니다"));
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM \"After_Restart\"")), demoJoinRows);
        QCOMPARE(db.loginPrompts().size(), 2);
        return;
    }
    QCOMPARE(failure.caption, ErrorText::Title());
    QCOMPARE(failure.icon, QMessageBox::Critical);
    QVERIFY2(failure.text.contains(QLatin1String("connection"), Qt::CaseInsensitive)
                 || failure.text.contains(QLatin1String("server has gone away"), Qt::CaseInsensitive),
             qPrintable(failure.text));
    QVERIFY(!db.tableExists(QStringLiteral("After_Restart")));
    QCOMPARE(form->Edit1->Text(), QStringLiteral("After_Restart"));

    // The next one connects again (asking for the password again) and works.
    db.click(form->btntblcreate);
    QVERIFY2(db.boxes().size() == 1, qPrintable(describeBoxes(db.boxes())));
    QCOMPARE(db.boxes().at(0).text, QStringLiteral("After_Restart 테이블이 생성되었습니다"));
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM \"After_Restart\"")), demoJoinRows);
    QCOMPARE(db.loginPrompts().size(), 2);
    QCOMPARE(form->Query1->KnownRowCount(), demoJoinRows);
}

// The grid's result holds a snapshot on the connection the server dropped.
// The command closes it first; ending the snapshot meets the dropped
// connection, which costs nothing (its transaction is gone with it), and the
// command itself connects again and works.
void ServerTest::commandAfterARestartClosesTheOpenResultAndWorks()
{
    OPEN_SERVER_CASE(db, QStringLiteral("postgresql"));
    const std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
    QVERIFY(form);
    QVERIFY(form->Query1->Active());

    QString controlError;
    QVERIFY2(db.controlServer(QStringLiteral("restart"), &controlError), qPrintable(controlError));
    form->Edit1->setText(QStringLiteral("After_Restart"));
    QTest::mouseClick(form->btntblcreate, Qt::LeftButton);
    db.seen(db.boxes());
    QVERIFY2(db.boxes().size() == 1, qPrintable(describeBoxes(db.boxes())));
    QCOMPARE(db.boxes().at(0).text, QStringLiteral("After_Restart 테이블이 생성되었습니다"));
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM \"After_Restart\"")), demoJoinRows);
    QCOMPARE(db.loginPrompts().size(), 2);
}

void ServerTest::gridPageAfterARestartFailsOnceThenReadsOn_data()
{
    addDriverRows({QStringLiteral("postgresql"), QStringLiteral("odbc")});
}

void ServerTest::gridPageAfterARestartFailsOnceThenReadsOn()
{
    QFETCH(QString, kind);
    OPEN_SERVER_CASE(db, kind);
    db.exec(QStringLiteral("CREATE TABLE numbers AS SELECT g AS n, 'row ' || g AS label FROM generate_series(1, 3000) AS g"));
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM numbers")), qint64(3000));
    const std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
    QVERIFY(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    form->Query1->Close();
    form->Query1->SQL().setLines({QStringLiteral("SELECT n, label FROM numbers ORDER BY n")});
    form->Query1->Open();
    QCOMPARE(form->Query1->KnownRowCount(), qint64(TQuery::OpenRows));
    QVERIFY(!form->Query1->RowCountComplete());

    QString controlError;
    QVERIFY2(db.controlServer(QStringLiteral("restart"), &controlError), qPrintable(controlError));

    // Scrolling to the end of what is known reads the next pages: on the
    // dropped connection that fails, is reported, and nothing breaks.
    QScrollBar *scrollBar = form->DBGrid1->verticalScrollBar();
    scrollBar->setValue(scrollBar->maximum());
    QCoreApplication::processEvents();
    db.seen(db.boxes());
    qInfo("%s: page read after the restart: %s", qPrintable(kind), qPrintable(describeBoxes(db.boxes())));
    QVERIFY2(db.boxes().size() == 1, qPrintable(describeBoxes(db.boxes())));
    QCOMPARE(db.boxes().at(0).caption, ErrorText::Title());
    QCOMPARE(db.boxes().at(0).icon, QMessageBox::Critical);
    QVERIFY2(db.boxes().at(0).text.contains(QLatin1String("connection"), Qt::CaseInsensitive),
             qPrintable(db.boxes().at(0).text));
    QCOMPARE(form->Query1->KnownRowCount(), qint64(TQuery::OpenRows));

    // Reading on works again: the engine connects anew.
    db.boxAnswerer().clear();
    QVERIFY(form->Query1->Active());
    scrollBar->setValue(0);
    scrollBar->setValue(scrollBar->maximum());
    QCoreApplication::processEvents();
    db.seen(db.boxes());
    QVERIFY2(db.boxes().isEmpty(), qPrintable(describeBoxes(db.boxes())));
    QVERIFY(form->Query1->KnownRowCount() > qint64(TQuery::OpenRows));
    QCOMPARE(form->Query1->Value(TQuery::OpenRows + 10, 0).toLongLong(), qint64(TQuery::OpenRows + 11));
    QTest::mouseClick(form->DBNavigator1->button(TDBNavigator::nbLast), Qt::LeftButton);
    QCOMPARE(form->Query1->RecNo(), qint64(2999));
    QCOMPARE(form->Query1->Value(2999, 1).toString(), QStringLiteral("row 3000"));
    QCOMPARE(db.loginPrompts().size(), 2);
}

void ServerTest::stoppedServerFailsTheStartInOneBox_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("options");
    QTest::newRow("postgresql") << QStringLiteral("postgresql") << QStringLiteral("connect_timeout=3");
    QTest::newRow("postgresql-socket") << QStringLiteral("postgresql-socket") << QStringLiteral("connect_timeout=3");
    QTest::newRow("odbc") << QStringLiteral("odbc") << QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=3");
}

void ServerTest::stoppedServerFailsTheStartInOneBox()
{
    QFETCH(QString, kind);
    QFETCH(QString, options);
    OPEN_SERVER_CASE(db, kind, options);
    {
        ServerStopped stopped(m_server);
        QVERIFY2(stopped.stopped(), qPrintable(stopped.error()));

        QElapsedTimer timer;
        timer.start();
        const auto error = dbErrorFrom([] { Tfrmtblcreate form; });
        db.seen(error);
        QVERIFY2(timer.elapsed() < 30000, "connecting to a stopped server took 30 seconds or more");
        QVERIFY2(error, "the window opened without a server");
        qInfo("%s: with the server stopped: %s", qPrintable(kind), qPrintable(error->engineMessage()));
        QVERIFY2(error->engineMessage().contains(QLatin1String("connection"), Qt::CaseInsensitive),
                 qPrintable(describe(error)));

        // At the program's start that is a failed start: one box, no window.
        timer.restart();
        Tfrmtblcreate *form = nullptr;
        QVERIFY(!application()->CreateForm(form));
        QVERIFY2(timer.elapsed() < 30000, "connecting to a stopped server took 30 seconds or more");
        QVERIFY(!form);
        db.seen(db.boxes());
        QVERIFY2(db.boxes().size() == 1, qPrintable(describeBoxes(db.boxes())));
        QCOMPARE(db.boxes().at(0).caption, QStringLiteral("Application Error"));
        QCOMPARE(db.boxes().at(0).icon, QMessageBox::Critical);
        QVERIFY2(db.boxes().at(0).text.contains(error->engineMessage().section(QLatin1Char('\n'), 0, 0)),
                 qPrintable(db.boxes().at(0).text));
        QCOMPARE(db.loginPrompts().size(), 0); // the server never asked for a password
    }

    // Started again, the same alias works.
    db.boxAnswerer().clear();
    const std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
    QVERIFY(form);
    QCOMPARE(form->Query1->KnownRowCount(), demoStudents);
    QCOMPARE(db.loginPrompts().size(), 1);
}

// A host that takes the connection but never answers, like a server that
// hangs or a firewall that swallows packets: the connect timeout ends the wait.
void ServerTest::silentServerTimesOut_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("options");
    QTest::newRow("postgresql") << QStringLiteral("postgresql") << QStringLiteral("connect_timeout=3");
    // Without connect_timeout in the alias libpq's own settings apply (here PGCONNECT_TIMEOUT).
    QTest::newRow("postgresql-pgconnect-timeout") << QStringLiteral("postgresql") << QString();
    QTest::newRow("odbc") << QStringLiteral("odbc") << QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=3");
    QTest::newRow("mariadb") << QStringLiteral("mariadb") << QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=3");
    // Without a timeout in the alias the engine's own default applies.
    QTest::newRow("mariadb-default") << QStringLiteral("mariadb") << QString();
}

void ServerTest::silentServerTimesOut()
{
    QFETCH(QString, kind);
    QFETCH(QString, options);
    QTcpServer silent; // listens, so the kernel completes the handshake; nobody ever reads or answers
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    const bool fromEnvironment = QByteArray(QTest::currentDataTag()) == "postgresql-pgconnect-timeout";
    if (fromEnvironment)
        qputenv("PGCONNECT_TIMEOUT", "3");
    const auto unsetTimeout = qScopeGuard([fromEnvironment] {
        if (fromEnvironment)
            qunsetenv("PGCONNECT_TIMEOUT");
    });
    OPEN_SERVER_CASE(db, kind, options, silent.serverPort());

    QElapsedTimer timer;
    timer.start();
    const auto error = dbErrorFrom([] { Tfrmtblcreate form; });
    const qint64 elapsed = timer.elapsed();
    db.seen(error);
    QVERIFY2(elapsed < 30000, qPrintable(QStringLiteral("the window waited %1 ms for a silent server").arg(elapsed)));
    QVERIFY2(error, "the window opened on a server that never answered");
    qInfo("%s: a silent server, after %lld ms: %s", qPrintable(QTest::currentDataTag()), elapsed,
          qPrintable(error->engineMessage()));
    // MariaDB's client says that it lost the connection while waiting for the server's greeting.
    QVERIFY2(error->engineMessage().contains(QLatin1String("timeout"), Qt::CaseInsensitive)
                 || error->engineMessage().contains(QLatin1String("timed out"), Qt::CaseInsensitive)
                 || (kind == QLatin1String("mariadb")
                     && error->engineMessage().contains(QLatin1String("reading initial communication packet"))),
             qPrintable(error->message()));
    QCOMPARE(db.loginPrompts().size(), 0);
    QCOMPARE(db.boxes().size(), 0);
}

// ---------------------------------------------------------------------------
// Several clients at once, each a process with a connection of its own.

void ServerTest::fourClientsWorkAtOnce_data()
{
    addDriverRows({QStringLiteral("sqlite"), QStringLiteral("postgresql"), QStringLiteral("odbc")});
}

void ServerTest::fourClientsWorkAtOnce()
{
    QFETCH(QString, kind);
    OPEN_SERVER_CASE(db, kind);
    const qint64 tablesAtStart = db.tableCount();
    const int rounds = 5;
    const QString password = db.password();

    std::vector<std::unique_ptr<ClientProcess>> clients;
    for (int number = 1; number <= 4; ++number)
        clients.push_back(std::make_unique<ClientProcess>(db.configPath(), QStringLiteral("cycle"),
                                                          QStringLiteral("Client_%1").arg(number), rounds, password));
    for (auto &client : clients) {
        QVERIFY2(client->waitForLine(QStringLiteral("READY"), 60000), qPrintable(client->describe()));
        QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(client->processId()));
        if (db.onServer() && commandLine.open(QIODevice::ReadOnly))
            QVERIFY2(!QString::fromUtf8(commandLine.readAll()).contains(password), "the password is on a command line");
    }
    for (auto &client : clients)
        client->go();
    for (auto &client : clients) {
        QVERIFY2(client->finish(180000), qPrintable(client->describe()));
        db.seen(client->describe());
        QVERIFY2(client->exitCode() == 0, qPrintable(client->describe()));
        QStringList expected;
        for (int round = 1; round <= rounds; ++round)
            expected << QStringLiteral("ROUND %1 ROWS %2").arg(round).arg(demoJoinRows);
        QCOMPARE(client->results(), expected);
    }
    QCOMPARE(db.tableCount(), tablesAtStart);
}

void ServerTest::sameNameAtOnceMakesOneTable_data()
{
    addDriverRows({QStringLiteral("sqlite"), QStringLiteral("postgresql"), QStringLiteral("odbc")});
}

void ServerTest::sameNameAtOnceMakesOneTable()
{
    QFETCH(QString, kind);
    OPEN_SERVER_CASE(db, kind);
    const qint64 tablesAtStart = db.tableCount();
    const QString password = db.password();

    const int attempts = 3;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        const QString table = QStringLiteral("Shared_%1").arg(attempt);
        ClientProcess first(db.configPath(), QStringLiteral("create"), table, 1, password);
        ClientProcess second(db.configPath(), QStringLiteral("create"), table, 1, password);
        QVERIFY2(first.waitForLine(QStringLiteral("READY"), 60000), qPrintable(first.describe()));
        QVERIFY2(second.waitForLine(QStringLiteral("READY"), 60000), qPrintable(second.describe()));
        first.go();
        second.go();
        QVERIFY2(first.finish(120000), qPrintable(first.describe()));
        QVERIFY2(second.finish(120000), qPrintable(second.describe()));
        db.seen(first.describe());
        db.seen(second.describe());

        // Exactly one made the table; the other was refused by the database.
        ClientProcess &winner = first.exitCode() == 0 ? first : second;
        ClientProcess &loser = first.exitCode() == 0 ? second : first;
        const QString both = first.describe() + QLatin1Char('\n') + second.describe();
        QVERIFY2(winner.exitCode() == 0 && loser.exitCode() == 2, qPrintable(both));
        QCOMPARE(winner.results(), QStringList{QStringLiteral("CREATED %1").arg(demoJoinRows)});
        QCOMPARE(loser.results().size(), 1);
        const QString refusal = loser.results().at(0);
        QVERIFY2(refusal.startsWith(QLatin1String("REFUSED ")), qPrintable(both));
        QVERIFY2(refusal.contains(QLatin1String("already exists")) || refusal.contains(QLatin1String("duplicate key")),
                 qPrintable(refusal));

        // The table there is complete; nothing else was made.
        QVERIFY(db.tableExists(table));
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)), demoJoinRows);
        QCOMPARE(db.tableCount(), tablesAtStart + attempt);
    }
}

// ---------------------------------------------------------------------------
// The run's ODBC data source exactly as configured: its name is the alias's
// database, and it holds no password.

void ServerTest::configuredOdbcDataSourceOpensAndCounts()
{
    OPEN_SERVER_CASE(db, QStringLiteral("odbc"));
    db.writeAliases(QStringLiteral("[haksa]\ndriver = odbc\ndatabase = %1\n").arg(m_server.odbcDataSource()));
    QVERIFY2(db.isValid(), qPrintable(db.error()));

    // The result is larger than a page, and ODBC reports no result size:
    // the navigator's Last asks the engine to count.
    Navigated navigated(QStringLiteral("SELECT g, 'row ' || g AS label FROM generate_series(1, 1000) AS g ORDER BY g"));
    const auto error = dbErrorFrom([&] { navigated.query.Open(); });
    db.seen(error);
    QVERIFY2(!error, qPrintable(describe(error)));
    QCOMPARE(db.loginPrompts().size(), 1);
    QCOMPARE(db.loginPrompts().at(0).alias, alias);
    QVERIFY(!QSqlDatabase::database(QStringLiteral("dbengine:") + alias, false).driver()->hasFeature(QSqlDriver::QuerySize));
    QCOMPARE(navigated.query.KnownRowCount(), qint64(TQuery::OpenRows));
    QVERIFY(!navigated.query.RowCountComplete());

    QToolButton *last = navigated.navigator.button(TDBNavigator::nbLast);
    QVERIFY(last->isEnabled());
    last->click();
    db.seen(db.boxes());
    QVERIFY2(db.boxes().isEmpty(), qPrintable(describeBoxes(db.boxes())));
    QCOMPARE(navigated.query.RecNo(), qint64(999));
    QVERIFY(navigated.query.Eof());
    QCOMPARE(navigated.query.KnownRowCount(), qint64(1000));
    QCOMPARE(navigated.query.Value(999, 1).toString(), QStringLiteral("row 1000"));
    QVERIFY(!last->isEnabled());

    navigated.navigator.button(TDBNavigator::nbFirst)->click();
    QCOMPARE(navigated.query.RecNo(), qint64(0));
    QCOMPARE(navigated.query.Value(0, 1).toString(), QStringLiteral("row 1"));
    QCOMPARE(db.loginPrompts().size(), 1);
}

// Last: whatever the cases above did, the server never saw the password
// in a form it would write to its log.
void ServerTest::serverLogHoldsNoPassword()
{
    if (!m_server.isAvailable())
        SKIP_UNLESS_REQUIRED(m_server.unavailableReason());
    QFile log(m_server.logFile());
    if (!log.open(QIODevice::ReadOnly))
        SKIP_UNLESS_REQUIRED(QStringLiteral("the test server's log cannot be read here: ") + log.errorString());
    const QByteArray text = log.readAll();
    QVERIFY(!text.isEmpty());
    QVERIFY2(!text.contains(m_server.password().toUtf8()), "the password is in the server's log");
    QVERIFY2(!text.contains(QByteArrayLiteral("pw;x=1")), "the changed password is in the server's log");
}

// ---------------------------------------------------------------------------
// One state of a result while others write.

void ServerTest::oneStateWhileOthersWrite_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("statement");
    for (const QString &kind : {QStringLiteral("sqlite"), QStringLiteral("postgresql"), QStringLiteral("odbc"),
                                QStringLiteral("odbc-sqlite")}) {
        QTest::newRow(qPrintable(kind + QStringLiteral(", table order"))) << kind << QStringLiteral("SELECT * FROM numbers");
        QTest::newRow(qPrintable(kind + QStringLiteral(", ordered"))) << kind
                                                                      << QStringLiteral("SELECT n, label FROM numbers ORDER BY n");
    }
}

// Another client deletes and inserts rows while the dataset steps through
// every row and then jumps to the last: it shows exactly the rows there
// were at opening, and the other client never waits. After closing, the
// commands' statements run at once and are seen by others at once.
void ServerTest::oneStateWhileOthersWrite()
{
    QFETCH(QString, kind);
    QFETCH(QString, statement);
    OPEN_SERVER_CASE(db, kind);
    const int rows = 3000;
    db.exec(QStringLiteral("CREATE TABLE numbers (n integer, label varchar(20));"
                           "INSERT INTO numbers (n, label) WITH RECURSIVE c(x) AS "
                           "(SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) SELECT x, 'row ' || x FROM c;")
                .arg(rows));
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM numbers")), qint64(rows));
    const bool server = db.onServer();
    const QString idleInTransaction = QStringLiteral(
        "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND state LIKE 'idle in transaction%'");

    TQuery query;
    query.setDatabaseName(QStringLiteral("haksa"));
    query.SQL().setLines({statement});
    const auto openError = dbErrorFrom([&] { query.Open(); });
    db.seen(openError);
    QVERIFY2(!openError, qPrintable(describe(openError)));
    if (server)
        QCOMPARE(db.count(idleInTransaction), qint64(1));

    int writes = 0;
    for (qint64 row = 0; row < rows; ++row) {
        QCOMPARE(query.RecNo(), row);
        QCOMPARE(query.Value(row, 0).toLongLong(), row + 1);
        QCOMPARE(query.Value(row, 1).toString().trimmed(), QStringLiteral("row %1").arg(row + 1));
        if (row % 400 == 0) {
            QString error;
            const bool written = db.execWithoutWaiting(QStringLiteral("DELETE FROM numbers WHERE n IN (%1, %2);"
                                                                   "INSERT INTO numbers (n, label) VALUES (0, 'new'), (%3, 'new');")
                                                        .arg(QString::number(row + 5), QString::number(rows - row),
                                                             QString::number(rows + 1 + writes)),
                                         &error);
            QVERIFY2(written, qPrintable(error));
            ++writes;
        }
        query.Next();
    }
    QVERIFY(query.Eof());
    query.Last();
    QCOMPARE(query.RecNo(), qint64(rows - 1));
    QCOMPARE(query.KnownRowCount(), qint64(rows));
    QCOMPARE(query.Value(rows - 1, 0).toLongLong(), qint64(rows));
    QCOMPARE(query.Value(rows / 2, 0).toLongLong(), qint64(rows / 2 + 1));

    query.Close();
    if (server)
        QCOMPARE(db.count(idleInTransaction), qint64(0));
    query.SQL().setLines({QStringLiteral("CREATE TABLE made_after AS SELECT n FROM numbers")});
    const auto writeError = dbErrorFrom([&] { query.ExecSQL(); });
    db.seen(writeError);
    QVERIFY2(!writeError, qPrintable(describe(writeError)));
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM made_after")), qint64(rows));
    query.SQL().setLines({QStringLiteral("DROP TABLE made_after")});
    query.ExecSQL();
    QVERIFY(!db.tableExists(QStringLiteral("made_after")));
    query.SQL().setLines({QStringLiteral("SELECT n FROM numbers ORDER BY n DESC")});
    query.Open();
    QCOMPARE(query.Value(0, 0).toLongLong(), qint64(rows + writes));
    query.Last();
    const qint64 now = db.count(QStringLiteral("SELECT count(*) FROM numbers"));
    QCOMPARE(query.KnownRowCount(), now);
    QCOMPARE(query.Value(now - 1, 0).toLongLong(), qint64(0));
}

void ServerTest::cursorPagesAnywhere_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("snapshot");

    // Natively and through ODBC, which reaches the same cursor.
    for (const QString &kind : {QStringLiteral("postgresql"), QStringLiteral("odbc")}) {
        auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(kind + QStringLiteral(", ") + QLatin1String(name))) << kind;
        };
        row("table order") << "SELECT * FROM numbers" << 1 << 1 << 5000 << true;
        row("descending") << "SELECT n, label FROM numbers ORDER BY n DESC" << 5000 << -1 << 5000 << true;
        row("filtered") << "SELECT n FROM numbers WHERE n % 3 = 0 ORDER BY n" << 3 << 3 << 1666 << true;
        row("grouped") << "SELECT n, count(*) FROM numbers GROUP BY n ORDER BY n" << 1 << 1 << 5000 << true;
        row("volatile (no backward scan)") << "SELECT n, random() FROM numbers ORDER BY n" << 1 << 1 << 5000 << true;
        row("locking rows (no read-only cursor)") << "SELECT n FROM numbers ORDER BY n FOR UPDATE" << 1 << 1 << 5000
                                                   << false;
    }
}

// Pages read anywhere through the server's cursor, before and after the
// one-pass count, hold the rows the statement has there.
void ServerTest::cursorPagesAnywhere()
{
    QFETCH(QString, kind);
    QFETCH(QString, statement);
    QFETCH(int, first);
    QFETCH(int, step);
    QFETCH(int, rows);
    QFETCH(bool, snapshot);
    OPEN_SERVER_CASE(db, kind);
    db.exec(QStringLiteral("CREATE TABLE numbers AS SELECT g AS n, 'row ' || g AS label FROM generate_series(1, 5000) AS g"));
    Connection &engine = ConnectionRegistry::connectionFor(QStringLiteral("haksa"));
    std::unique_ptr<ResultSet> result;
    const auto openError = dbErrorFrom([&] { result = std::make_unique<ResultSet>(engine, statement, 100); });
    db.seen(openError);
    QVERIFY2(!openError, qPrintable(describe(openError)));
    QCOMPARE(result->holdsSnapshot(), snapshot);
    QCOMPARE(result->rowsPerRead(), snapshot ? ResultSet::RowsPerReadByPlace : ResultSet::RowsPerReadByOffset);

    auto checkPage = [&](qint64 start, int count) {
        const std::vector<ResultRow> page = result->rows(start, count);
        const qint64 expected = qBound<qint64>(0, rows - start, qint64(count));
        if (qint64(page.size()) != expected)
            return QStringLiteral("%1 rows at %2 instead of %3").arg(page.size()).arg(start).arg(expected);
        for (size_t i = 0; i < page.size(); ++i) {
            const qint64 want = first + (start + qint64(i)) * step;
            if (page[i].at(0).toLongLong() != want)
                return QStringLiteral("row %1 holds %2 instead of %3").arg(start + qint64(i)).arg(page[i].at(0).toLongLong()).arg(want);
        }
        return QString();
    };
    // Far and near places, backwards, past the end, and reads that go on
    // where the one before ended (0, 37, 74; 1199, 1236; 4999, 5000).
    const std::vector<qint64> places = {2500, 0, 37, 74, 4999, 5000, 1, 1200, 1199, 1236, 4000, 3999, 5000, 7000, 100, 1665, 1600};
    for (const qint64 start : places)
        QCOMPARE(checkPage(start, 37), QString());
    QCOMPARE(result->rowCount(), qint64(rows));
    const ResultSet::Tail tail = result->tail(256, 256);
    QCOMPARE(tail.rowCount, qint64(rows));
    QCOMPARE(tail.start, qint64(qMax(0, rows - 256)) / 256 * 256);
    QCOMPARE(int(tail.rows.size()), rows - int(tail.start));
    QCOMPARE(tail.rows.back().at(0).toLongLong(), qint64(first + (rows - 1) * step));
    for (const qint64 start : places)
        QCOMPARE(checkPage(start, 300), QString());

    // The count is one walk of the cursor, and it is the server's own cursor.
    if (snapshot) {
        QSqlQuery cursors = engine.select(QStringLiteral("SELECT count(*) FROM pg_cursors WHERE is_scrollable"));
        QVERIFY(cursors.next());
        QCOMPARE(cursors.value(0).toInt(), 1);
        cursors.finish();
    }
    result.reset();
    QSqlQuery cursors = engine.select(QStringLiteral("SELECT count(*) FROM pg_cursors"));
    QVERIFY(cursors.next());
    QCOMPARE(cursors.value(0).toInt(), 0);
    cursors.finish();
}

// A table whose rows lie scattered: about twenty uncompressed rows to a
// block (it passes the size at which a second connection helps count, and
// has pages far from each other for a cursor), a deleted
// run that leaves whole stretches of the file empty, updated rows moved
// elsewhere, and the old places vacuumed free for later writes. Beside it a
// view of it, a narrow copy, a copy three times as large (where a third
// connection helps) and a parent table with an inheriting child.
void makeScatteredTables(const AliasDatabase &db)
{
    db.exec(QStringLiteral(
        "CREATE TABLE wide (n integer, pad text);"
        "ALTER TABLE wide ALTER pad SET STORAGE PLAIN;"
        "INSERT INTO wide SELECT g, repeat(md5(g::text), 10) FROM generate_series(1, 40000) AS g;"
        "DELETE FROM wide WHERE n BETWEEN 8000 AND 13000 OR n % 7 = 0;"
        "UPDATE wide SET n = n + 100000 WHERE n % 11 = 0;"
        "CREATE VIEW wide_view AS SELECT * FROM wide;"
        "CREATE TABLE narrow AS SELECT n, left(pad, 3) AS pad FROM wide;"
        "CREATE TABLE wider AS SELECT w.* FROM wide AS w, generate_series(1, 3) AS copy;"
        "CREATE TABLE parent (n integer, pad text);"
        "CREATE TABLE child () INHERITS (parent);"
        "INSERT INTO parent SELECT n, 'p' FROM wide WHERE n < 500;"
        "INSERT INTO child SELECT n, 'c' FROM wide WHERE n > 30000;"));
    db.exec(QStringLiteral("VACUUM wide"));
}

// A place that neither the cursor (near the start after the opening and a
// Last that counted with count(*)) nor the pages near the end reach.
qint64 farFromBothEnds(qint64 rows)
{
    const qint64 far = PgCursorReader::NearCursorRows + 400;
    if (far + 8000 >= rows)
        qFatal("the table has too few rows for a place far from both ends");
    return far;
}

void ServerTest::countPlacesEveryRow_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("placed"); // the count learns where every row lies
    QTest::addColumn<bool>("middleFirst"); // the first far jump goes to the middle

    QTest::newRow("large table (counted back from the end)") << "SELECT * FROM wide" << true << false;
    QTest::newRow("larger table (from the start, then the rest by three connections)") << "SELECT * FROM wider" << true << false;
    QTest::newRow("larger table, the middle first (all of it by three)") << "SELECT * FROM wider" << true << true;
    QTest::newRow("some columns, quoted name") << "select pad, n from \"wide\"" << true << false;
    QTest::newRow("small table (one connection)") << "SELECT * FROM narrow" << true << false;
    QTest::newRow("table with an inheriting child") << "SELECT * FROM parent" << false << false;
    QTest::newRow("view") << "SELECT * FROM wide_view" << false << false;
    QTest::newRow("filtered") << "SELECT * FROM wide WHERE n % 2 = 0" << false << false;
}

// A table whose rows lie scattered (deleted runs that leave whole stretches
// of the file empty, updated rows moved elsewhere) is counted by blocks as
// far as each page needs, and a page anywhere holds the rows that the
// statement had there when the result was opened, while another client
// deletes, inserts and updates rows all along. All the counts together are
// one pass over the table.
void ServerTest::countPlacesEveryRow()
{
    QFETCH(QString, statement);
    QFETCH(bool, placed);
    QFETCH(bool, middleFirst);
    OPEN_SERVER_CASE(db, QStringLiteral("postgresql"));
    makeScatteredTables(db);
    QVERIFY(db.count(QStringLiteral("SELECT pg_relation_size('wide') / 8192")) >= HeapBlockIndex::ParallelBlocks);
    QVERIFY(db.count(QStringLiteral("SELECT pg_relation_size('wider') / 8192")) >= 3 * HeapBlockIndex::ParallelBlocks);
    // Every row's place at opening (a plain scan goes in file order, as the result does).
    db.exec(QStringLiteral("CREATE TABLE expected AS SELECT row_number() OVER () AS place, n FROM (\n") + statement
            + QStringLiteral("\n) AS s"));
    const qint64 rows = db.count(QStringLiteral("SELECT count(*) FROM expected"));
    QVERIFY(rows > 1000);

    Connection &engine = ConnectionRegistry::connectionFor(QStringLiteral("haksa"));
    std::unique_ptr<ResultSet> result;
    const auto openError = dbErrorFrom([&] { result = std::make_unique<ResultSet>(engine, statement, 100); });
    db.seen(openError);
    QVERIFY2(!openError, qPrintable(describe(openError)));
    QVERIFY(result->holdsSnapshot());
    const int column = int(result->columnNames().indexOf(QStringLiteral("n")));
    QVERIFY(column >= 0);

    int writes = 0;
    auto writeMeanwhile = [&] {
        QString error;
        const bool written = db.execWithoutWaiting(
            QStringLiteral("DELETE FROM wide WHERE n IN (SELECT n FROM wide ORDER BY n LIMIT 40);"
                           "UPDATE wide SET n = -n WHERE n IN (SELECT n FROM wide WHERE n > 0 ORDER BY n DESC LIMIT 30);"
                           "INSERT INTO wide SELECT 200000 + g, 'new' FROM generate_series(1, 50) AS g;"
                           "INSERT INTO child VALUES (%1, 'new');"
                           "INSERT INTO narrow VALUES (%1, 'new');")
                .arg(QString::number(300000 + writes++)),
            &error);
        return written ? QString() : error;
    };
    // A page's rows against their places at opening, as one figure each
    // (the rows, and every value weighed by its place in the page).
    auto signature = [](const std::vector<ResultRow> &page, int column) {
        qint64 sum = qint64(page.size()) * 1000000007;
        for (size_t i = 0; i < page.size(); ++i)
            sum += page[i].at(column).toLongLong() * qint64(i + 1);
        return sum;
    };
    auto expected = [&](qint64 start, int count) {
        return db.count(QStringLiteral("SELECT count(*) * 1000000007 + coalesce(sum(n::bigint * (place - %1)), 0) "
                                       "FROM expected WHERE place > %1 AND place <= %1 + %2")
                            .arg(QString::number(start), QString::number(count)));
    };

    QCOMPARE(writeMeanwhile(), QString());
    const auto readSeq = [&] {
        QSqlQuery read = engine.select(QStringLiteral("SELECT coalesce(sum(seq_tup_read), 0) FROM pg_stat_xact_user_tables"));
        const qint64 value = read.next() ? read.value(0).toLongLong() : -1;
        read.finish();
        return value;
    };
    const qint64 readBefore = readSeq();
    const ResultSet::Tail tail = result->tail(256, 256);
    const qint64 readByLast = readSeq() - readBefore;
    QCOMPARE(tail.rowCount, rows);
    QCOMPARE(signature(tail.rows, column), expected(tail.start, int(tail.rows.size())));
    // Last is one pass (a count(*) for a plain table scan, the cursor's walk
    // otherwise) and a short read at the end (for a plain table scan, after
    // counting a stretch of blocks or two back from the end).
    const qint64 stretchRows = 291 * HeapBlockIndex::BlocksPerStretch; // rows to a stretch of blocks at most
    if (placed)
        QVERIFY2(readByLast <= rows + 2 * stretchRows + 1024,
                 qPrintable(QStringLiteral("%1 rows read for %2").arg(readByLast).arg(rows)));
    const qint64 far = !placed  ? qMax<qint64>(0, rows - PgCursorReader::NearCursorRows - 300)
                       : middleFirst ? rows / 2
                                     : farFromBothEnds(rows);
    if (placed)
        QVERIFY(ResultSetInspector::indexedPositions(*result) <= 3 * stretchRows);
    // Pages near the end are placed by counting back from there, while another client writes.
    const qint64 readBeforeEnd = readSeq();
    for (const qint64 start : {rows - 1, rows - 300, rows - 3000, rows, rows + 40}) {
        QCOMPARE(writeMeanwhile(), QString());
        for (const int count : {1, 37, 300})
            QCOMPARE(signature(result->rows(start, count), column), expected(start, count));
    }
    if (placed) {
        QVERIFY2(readSeq() - readBeforeEnd <= 20000, qPrintable(QStringLiteral("%1 rows read").arg(readSeq() - readBeforeEnd)));
        QVERIFY(ResultSetInspector::indexedPositions(*result) < rows - far);
    }

    // A page far from the cursor has the stretches counted from the nearer
    // counted end as far as that page (Last started nothing in the
    // background), shared with peers where that is many blocks. The cursor
    // stands near the start for a plain table scan, at the end for the others.
    const qint64 readBeforeFar = readSeq();
    QCOMPARE(signature(result->rows(far, 100), column), expected(far, 100));
    const qint64 readByFarPage = readSeq() - readBeforeFar;
    if (placed) {
        const std::optional<std::pair<qint64, qint64>> uncounted = ResultSetInspector::uncountedRows(*result);
        QVERIFY(uncounted);
        QVERIFY(far < uncounted->first || far >= uncounted->second);
        QVERIFY2(readByFarPage <= rows + stretchRows + 100,
                 qPrintable(QStringLiteral("%1 rows read for %2").arg(readByFarPage).arg(rows)));
        const qint64 nearer = qMin(far, rows - 3000 - far);
        QVERIFY2(uncounted->first == uncounted->second || readByFarPage <= 3 * nearer + 4 * stretchRows,
                 qPrintable(QStringLiteral("%1 rows read for a place %2 rows from the nearer end").arg(readByFarPage).arg(nearer)));
        // A jump into the middle of what is left (where the cursor, near
        // the start, does not reach) counts all of it: all the counts
        // together are one pass, and from then on a page anywhere is one read.
        const qint64 middle = (uncounted->first + uncounted->second) / 2;
        if (uncounted->first < uncounted->second && middle > PgCursorReader::NearCursorRows + 1000) {
            const qint64 readBeforeMiddle = readSeq();
            QCOMPARE(signature(result->rows(middle, 10), column), expected(middle, 10));
            QVERIFY2(readByFarPage + readSeq() - readBeforeMiddle <= rows + 3 * stretchRows + 100,
                     qPrintable(QStringLiteral("%1 rows read for %2").arg(readByFarPage + readSeq() - readBeforeMiddle).arg(rows)));
            QCOMPARE(ResultSetInspector::indexedPositions(*result), rows);
        }
        const qint64 readBeforeJumps = readSeq();
        if (ResultSetInspector::indexedPositions(*result) == rows) {
            for (const qint64 start : {qint64(0), rows - 1, rows / 3, rows / 2})
                QCOMPARE(signature(result->rows(start, 10), column), expected(start, 10));
        }
        QVERIFY(readSeq() - readBeforeJumps <= 4 * (stretchRows + 10));
    } else {
        QCOMPARE(ResultSetInspector::indexedPositions(*result), qint64(0));
    }

    const std::vector<qint64> places = {0, rows / 2, rows - 1, 1, 1999, 2000, 2001, rows - 300, 159, 160, 161,
                                        rows / 3, rows * 2 / 3, 7, rows, rows + 40};
    for (const qint64 start : places) {
        QCOMPARE(writeMeanwhile(), QString());
        for (const int count : {1, 37, 300}) {
            const std::vector<ResultRow> page = result->rows(start, count);
            QCOMPARE(qint64(page.size()), qBound<qint64>(0, rows - start, qint64(count)));
            QCOMPARE(signature(page, column), expected(start, count));
        }
    }
    QCOMPARE(result->rowCount(), rows);
    result.reset();
    // The helping connection is gone with the count, and nothing is left open.
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                     "AND state LIKE 'idle in transaction%'")),
             qint64(0));
}

// Where the server allows no second connection, the count is made by the
// result's own connection alone, with the same rows and places.
void ServerTest::countAloneWhenNoSecondConnectionIsAllowed()
{
    OPEN_SERVER_CASE(db, QStringLiteral("postgresql"));
    makeScatteredTables(db);
    QVERIFY(db.count(QStringLiteral("SELECT pg_relation_size('wider') / 8192")) >= 2 * HeapBlockIndex::ParallelBlocks);
    const qint64 rows = db.count(QStringLiteral("SELECT count(*) FROM wider"));
    const qint64 lastRow = db.count(QStringLiteral("SELECT n FROM wider ORDER BY ctid DESC LIMIT 1"));
    const qint64 far = rows / 2; // as far from both ends as can be: the count from either takes peers
    const qint64 farRow = db.count(QStringLiteral("SELECT n FROM wider ORDER BY ctid OFFSET %1 LIMIT 1").arg(far));

    Connection &engine = ConnectionRegistry::connectionFor(QStringLiteral("haksa"));
    ResultSet result(engine, QStringLiteral("SELECT n, pad FROM wider"), 100);
    QVERIFY(result.holdsSnapshot());
    db.exec(QStringLiteral("DELETE FROM wider WHERE n < 1000; INSERT INTO wider VALUES (-1, 'new');"
                           "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I CONNECTION LIMIT 1', current_database()); END $$"));
    const ResultSet::Tail tail = result.tail(256, 256);
    QCOMPARE(tail.rowCount, rows);
    QCOMPARE(tail.rows.back().at(0).toLongLong(), lastRow);
    QCOMPARE(result.rows(far, 1).at(0).at(0).toLongLong(), farRow);
    QCOMPARE(ResultSetInspector::indexedPositions(result), rows);
}

// The counts name the table as the server does, schema and all: a schema
// whose name needs quotes (the first of the database's search path here)
// is quoted in them.
void ServerTest::countsATableInASchemaWhoseNameNeedsQuotes()
{
    OPEN_SERVER_CASE(db, QStringLiteral("postgresql"));
    const qint64 rows = 60000;
    db.exec(QStringLiteral("CREATE SCHEMA \"Office Copy\";"
                           "CREATE TABLE \"Office Copy\".marks AS "
                           "SELECT g AS n, repeat('x', 100) AS pad FROM generate_series(1, %1) AS g;"
                           "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET search_path = %I, public', "
                           "current_database(), 'Office Copy'); END $$")
                .arg(rows));
    Connection &engine = ConnectionRegistry::connectionFor(QStringLiteral("haksa"));
    std::unique_ptr<ResultSet> result;
    const auto failure = dbErrorFrom([&] {
        result = std::make_unique<ResultSet>(engine, QStringLiteral("SELECT n, pad FROM marks"), 100);
        QVERIFY(result->holdsSnapshot());
        QCOMPARE(result->tail(256, 256).rows.back().at(0).toLongLong(), rows);
        QCOMPARE(result->rows(rows / 2, 1).at(0).at(0).toLongLong(), rows / 2 + 1);
    });
    db.seen(failure);
    QVERIFY2(!failure, qPrintable(describe(failure)));
    QVERIFY(ResultSetInspector::indexedPositions(*result) > rows / 2);
}

// A jump to the middle of a large table has it counted by blocks, in parts
// by peer connections. An administrator's ALTER TABLE waits meanwhile for
// the result's own lock, and the peers' requests for the table queue behind
// it: each peer gives up after the session's lock timeout and the result
// counts its part itself, so the jump ends with the right rows; the result then
// gives way, and the ALTER gets through. Last starts no work of its own.
void ServerTest::countMeetsAWaitingAlterAndEndsInTime()
{
    OPEN_SERVER_CASE(db, QStringLiteral("postgresql"));
    db.addAliasKey(QStringLiteral("lock_timeout"), QStringLiteral("1"));
    makeScatteredTables(db);
    QVERIFY(db.count(QStringLiteral("SELECT pg_relation_size('wider') / 8192")) >= 2 * HeapBlockIndex::ParallelBlocks);
    const qint64 rows = db.count(QStringLiteral("SELECT count(*) FROM wider"));
    const qint64 far = rows / 2; // as far from both ends as can be: the count from either takes peers
    const qint64 farRow = db.count(QStringLiteral("SELECT n FROM wider ORDER BY ctid OFFSET %1 LIMIT 1").arg(far));
    const QString ourSessions = QStringLiteral(
        "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND application_name = '%1'")
                                    .arg(QCoreApplication::applicationName());
    Connection &engine = ConnectionRegistry::connectionFor(QStringLiteral("haksa"));
    ResultSet result(engine, QStringLiteral("SELECT n, pad FROM wider"), 100);
    QVERIFY(result.holdsSnapshot());
    const ResultSet::Tail tail = result.tail(256, 256);
    QCOMPARE(tail.rowCount, rows);
    QCOMPARE(db.count(ourSessions), qint64(1)); // Last left no peer counting behind

    OtherSession administrator(db.nativeConnection());
    administrator.send({QStringLiteral("SET lock_timeout = '30s'"),
                        QStringLiteral("ALTER TABLE wider ADD COLUMN extra integer")});
    const QString waitingOnLocks = QStringLiteral(
        "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND wait_event_type = 'Lock'");
    QVERIFY(QTest::qWaitFor([&] { return db.count(waitingOnLocks) == 1; }, 10000));

    const auto jumpError = dbErrorFrom([&] { QCOMPARE(result.rows(far, 1).at(0).at(0).toLongLong(), farRow); });
    db.seen(jumpError);
    QVERIFY2(!jumpError, qPrintable(describe(jumpError)));
    QCOMPARE(ResultSetInspector::indexedPositions(result), rows);
    QVERIFY2(administrator.waitUntilDone(30000), "the ALTER TABLE still waits");
    QCOMPARE(administrator.failure(), QString());
    QCOMPARE(db.count(ourSessions), qint64(1)); // the peer is gone
}


void ServerTest::longStatementLetsTheProgramRepaint_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("statement");
    QTest::newRow("sqlite") << "sqlite"
                            << "CREATE TABLE counted AS WITH RECURSIVE c(x) AS "
                               "(SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 3000000) SELECT x FROM c";
    QTest::newRow("postgresql") << "postgresql" << "SELECT pg_sleep(0.6)";
}

// While a long statement runs the program gets to process its paint events,
// and anything it tries on the same connection meanwhile is refused, not run
// in the middle of the statement.
void ServerTest::longStatementLetsTheProgramRepaint()
{
    QFETCH(QString, kind);
    QFETCH(QString, statement);
    OPEN_SERVER_CASE(db, kind);
    Connection &connection = ConnectionRegistry::connectionFor(alias);
    connection.execute(QStringLiteral("SELECT 1"));

    const std::function<void()> program = ConnectionRegistry::statementProgress();
    QVERIFY(program); // TApplication installs it
    int calls = 0;
    std::optional<DbError> nested;
    ConnectionRegistry::setStatementProgress([&] {
        if (calls++ == 0)
            nested = dbErrorFrom([&] { connection.execute(QStringLiteral("SELECT 2")); });
        program();
    });
    const auto error = dbErrorFrom([&] { connection.execute(statement); });
    ConnectionRegistry::setStatementProgress(program);

    QVERIFY2(!error, qPrintable(describe(error)));
    QVERIFY2(calls > 0, "the program never got to repaint during a long statement");
    QVERIFY2(nested && nested->engineMessage().contains(QStringLiteral("다른 문장을 실행하는 중")), qPrintable(describe(nested)));
    connection.execute(QStringLiteral("SELECT 3")); // usable again afterwards
}


// ---------------------------------------------------------------------------
// A shared server: no transaction on an idle desk, way given to others,
// every wait for a lock bounded, sessions that say who they are.

namespace {
// A table of `rows` numbered rows (n from 1), made the same way on every
// engine (MariaDB stops a recursive query after 1000 rounds).
void makeNumbers(const AliasDatabase &db, int rows)
{
    QStringList statements{QStringLiteral("CREATE TABLE numbers (n integer, twice integer)")};
    for (int first = 1; first <= rows; first += 1000) {
        QStringList values;
        for (int n = first; n < first + 1000 && n <= rows; ++n)
            values << QStringLiteral("(%1, %2)").arg(n).arg(2 * n);
        statements << QStringLiteral("INSERT INTO numbers (n, twice) VALUES ") + values.join(QLatin1Char(','));
    }
    db.exec(statements.join(QLatin1Char(';')));
}

bool onPostgreSql(const QString &kind)
{
    return kind == QLatin1String("postgresql") || kind == QLatin1String("odbc");
}

// The sentence that says another session's lock stopped a statement, as
// the program shows it (in Korean) for a wait of `seconds`.
QString lockTimeoutSentence(int seconds)
{
    return QStringLiteral("다른 사용자나 프로그램이 테이블을 사용하고 있어서 %1초 동안 기다리다가 그만두었습니다.").arg(seconds);
}

// The server's own words for a lock it gave up on.
QString lockTimeoutWords(const QString &kind)
{
    if (kind.contains(QLatin1String("mariadb")))
        return QStringLiteral("Lock wait timeout exceeded");
    if (kind.contains(QLatin1String("sqlite")))
        return QStringLiteral("database is locked");
    return QStringLiteral("canceling statement due to lock timeout");
}
} // namespace

void ServerTest::idleResultLetsItsSnapshotGo_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("holdsWhileReading"); // the path keeps one state while the user reads
    QTest::newRow("sqlite (WAL)") << QStringLiteral("sqlite") << true;
    QTest::newRow("postgresql") << QStringLiteral("postgresql") << true;
    QTest::newRow("odbc") << QStringLiteral("odbc") << true;
    QTest::newRow("mariadb") << QStringLiteral("mariadb") << true;
    QTest::newRow("odbc-mariadb") << QStringLiteral("odbc-mariadb") << true;
    QTest::newRow("odbc-sqlite") << QStringLiteral("odbc-sqlite") << true;
}

// A result read a moment ago may keep its snapshot; a few seconds after the
// last read no session of the program holds a transaction, so nothing keeps
// vacuum, a checkpoint or another session waiting. The next move reads on
// in a new state: what others changed meanwhile is there, and the count
// agrees with it.
void ServerTest::idleResultLetsItsSnapshotGo()
{
    QFETCH(QString, kind);
    QFETCH(bool, holdsWhileReading);
    OPEN_SERVER_CASE(db, kind);
    const int rows = 3000;
    makeNumbers(db, rows);

    // Whether any session holds a transaction (a snapshot) on the database.
    auto transactionHeld = [&]() -> bool {
        if (onPostgreSql(kind))
            return db.count(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() "
                                           "AND pid <> pg_backend_pid() AND (state LIKE 'idle in transaction%' "
                                           "OR backend_xmin IS NOT NULL)"))
                > 0;
        if (db.onMariaDb()) {
            // InnoDB refreshes this table's cache only when it was last read
            // more than 0.1 s ago: read faster, it never changes.
            QThread::msleep(150);
            return db.count(QStringLiteral("SELECT count(*) FROM information_schema.INNODB_TRX")) > 0;
        }
        // SQLite: a checkpoint that empties the log cannot pass a reader's
        // snapshot that lags behind it, as one made before this write does.
        return TestDatabase::withDirectConnection(db.scratch().name(), [](QSqlDatabase &direct) {
            QSqlQuery query(direct);
            query.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
            query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS probe (x integer)"));
            query.exec(QStringLiteral("INSERT INTO probe VALUES (1)"));
            return query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && query.next()
                && query.value(0).toInt() != 0;
        });
    };

    Navigated view(QStringLiteral("SELECT * FROM numbers"));
    const auto openError = dbErrorFrom([&] {
        view.query.Open();
        view.query.MoveBy(1500);
    });
    db.seen(openError);
    QVERIFY2(!openError, qPrintable(describe(openError)));
    QCOMPARE(view.query.Value(1500, 0).toLongLong(), qint64(1501));
    // Others write meanwhile (on SQLite after the snapshot began, so that it lags behind the log).
    db.exec(QStringLiteral("DELETE FROM numbers WHERE n = 1;"
                           "INSERT INTO numbers (n, twice) VALUES (3001, 6002), (3002, 6004), (3003, 6006)"));
    QCOMPARE(transactionHeld(), holdsWhileReading);

    QTRY_VERIFY_WITH_TIMEOUT(!transactionHeld(), 10000);

    // The user comes back and presses First now and then: once the result
    // has rested, the rows are those of now, and Last's count agrees.
    auto firstShown = [&] {
        const auto error = dbErrorFrom([&] { view.query.First(); });
        return error ? qint64(-1) : view.query.Value(0, 0).toLongLong();
    };
    QTRY_COMPARE_WITH_TIMEOUT(firstShown(), qint64(2), 10000);
    const auto moveError = dbErrorFrom([&] { view.query.Last(); });
    db.seen(moveError);
    QVERIFY2(!moveError, qPrintable(describe(moveError)));
    QCOMPARE(view.query.KnownRowCount(), qint64(rows + 2));
    QCOMPARE(view.query.RecNo(), qint64(rows + 1));
    QCOMPARE(view.query.Value(0, 0).toLongLong(), qint64(2));
    QCOMPARE(view.query.Value(rows + 1, 0).toLongLong(), qint64(3003));
    QCOMPARE(view.query.Value(rows + 1, 1).toLongLong(), qint64(6006));
    if (holdsWhileReading)
        QVERIFY(transactionHeld());
    QTRY_VERIFY_WITH_TIMEOUT(!transactionHeld(), 10000);
}

void ServerTest::alterAndDropGetThroughWhileTheUserReads_data()
{
    addDriverRows({QStringLiteral("postgresql"), QStringLiteral("odbc"), QStringLiteral("mariadb"),
                   QStringLiteral("odbc-mariadb")});
}

// An administrator alters, then drops, the table the grid shows while the
// user keeps moving through it, reading all along: each statement gets
// through before its own lock timeout, and the user's next moves show the
// table as it is then.
void ServerTest::alterAndDropGetThroughWhileTheUserReads()
{
    QFETCH(QString, kind);
    OPEN_SERVER_CASE(db, kind);
    const int rows = 20000; // more than the dataset keeps, so moves read
    makeNumbers(db, rows);
    Navigated view(QStringLiteral("SELECT * FROM numbers"));
    const auto openError = dbErrorFrom([&] { view.query.Open(); });
    db.seen(openError);
    QVERIFY2(!openError, qPrintable(describe(openError)));
    QCOMPARE(view.query.FieldCount(), 2);

    OtherSession administrator(db.nativeConnection());
    const QString waitAtMost = db.onMariaDb() ? QStringLiteral("SET SESSION lock_wait_timeout = 30")
                                              : QStringLiteral("SET lock_timeout = '30s'");
    // The user reads far and near, a move at a time, each to rows not read
    // yet, until the statement is through.
    int moves = 0;
    auto readWhileWaiting = [&](const QString &statement) {
        administrator.send({waitAtMost, statement});
        while (!administrator.done()) {
            const auto moveError = dbErrorFrom([&] {
                const qint64 target = (qint64(moves) * 4513 + 7) % (rows - 100);
                view.query.MoveBy(target - view.query.RecNo());
                view.query.Value(view.query.RecNo(), 0);
            });
            // Once the table is dropped, a move may meet its absence.
            if (moveError && db.tableExists(QStringLiteral("numbers")))
                return describe(moveError);
            if (moveError)
                break;
            ++moves;
            QTest::qWait(20); // the user's own pace
        }
        return administrator.waitUntilDone(30000) ? administrator.failure() : QStringLiteral("still waiting");
    };

    QCOMPARE(readWhileWaiting(QStringLiteral("ALTER TABLE numbers ADD COLUMN extra integer")), QString());
    QVERIFY(moves > 0);
    // The next moves that read show the new column (the result may still
    // have the rows at hand that it read before).
    for (int move = 0; move < 10 && view.query.FieldCount() == 2; ++move) {
        const auto afterAlter = dbErrorFrom([&] {
            view.query.MoveBy(move % 2 == 0 ? 4500 : -4500);
            view.query.Value(view.query.RecNo(), 0);
        });
        db.seen(afterAlter);
        QVERIFY2(!afterAlter, qPrintable(describe(afterAlter)));
    }
    QCOMPARE(view.query.FieldCount(), 3);
    QCOMPARE(view.query.FieldNames().last(), QStringLiteral("extra"));

    QCOMPARE(readWhileWaiting(QStringLiteral("DROP TABLE numbers")), QString());
    QVERIFY(!db.tableExists(QStringLiteral("numbers")));
}

void ServerTest::commandGivesUpOnAHeldLock_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("command");
    for (const QString &kind : allEnginePaths())
        for (const QString &command : {QStringLiteral("delete"), QStringLiteral("create")})
            QTest::newRow(qPrintable(kind + QLatin1Char(' ') + command)) << kind << command;
}

// Another session holds the table to drop, or the tables a new one is
// filled from. The command waits the alias's lock_timeout for it and then
// ends through the error report, with the engine's sentence before the
// server's own words; nothing beyond a created, unfilled table is left
// behind, the field keeps the name, and the window goes on: once the other
// session lets go, the same command works, and the window closes.
void ServerTest::commandGivesUpOnAHeldLock()
{
    QFETCH(QString, kind);
    QFETCH(QString, command);
    OPEN_SERVER_CASE(db, kind);
    db.addAliasKey(QStringLiteral("lock_timeout"), QStringLiteral("2"));
    db.exec(QStringLiteral("CREATE TABLE held (n integer)"));
    const bool deleting = command == QLatin1String("delete");

    OtherSession other(db.nativeConnection());
    QStringList hold;
    QString letGo = QStringLiteral("ROLLBACK");
    if (kind.contains(QLatin1String("sqlite"))) {
        hold = {QStringLiteral("BEGIN IMMEDIATE")}; // every other writer waits
    } else if (db.onMariaDb()) {
        hold = deleting ? QStringList{QStringLiteral("START TRANSACTION"), QStringLiteral("SELECT count(*) FROM held")}
                        : QStringList{QStringLiteral("LOCK TABLES \"Enrollment\" WRITE")};
        if (!deleting)
            letGo = QStringLiteral("UNLOCK TABLES");
    } else {
        hold = {QStringLiteral("BEGIN"), deleting ? QStringLiteral("LOCK TABLE held IN ACCESS SHARE MODE")
                                                  : QStringLiteral("LOCK TABLE \"Enrollment\" IN ACCESS EXCLUSIVE MODE")};
    }
    QVERIFY2(other.run(hold), qPrintable(other.failure()));
    // Should the command wait for ever, the other session lets go after a
    // while: the command then succeeds, and the checks below fail.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.callOnTimeout([&] { other.send({letGo}); });
    watchdog.start(60000);

    std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
    QVERIFY(form);
    TEdit *field = deleting ? form->Edit2 : form->Edit1;
    QWidget *button = deleting ? static_cast<QWidget *>(form->btntbldelete) : form->btntblcreate;
    const QString name = deleting ? QStringLiteral("held") : QStringLiteral("graded");
    field->setText(name);
    if (deleting)
        db.boxAnswerer().plan(BoxAnswer::press(QMessageBox::Yes));
    const QList<RecordedBox> shown = db.click(button);
    QVERIFY2(shown.size() == (deleting ? 2 : 1), qPrintable(describeBoxes(shown)));
    const RecordedBox &report = shown.last();
    QCOMPARE(report.caption, ErrorText::Title());
    QCOMPARE(report.icon, QMessageBox::Critical);
    QVERIFY2(report.text.startsWith(lockTimeoutSentence(2) + QLatin1Char('\n')), qPrintable(report.text));
    QVERIFY2(report.text.contains(lockTimeoutWords(kind), Qt::CaseInsensitive), qPrintable(report.text));
    QCOMPARE(field->Text(), name);
    if (deleting)
        QVERIFY(db.tableExists(QStringLiteral("held")));
    else if (kind.contains(QLatin1String("sqlite")))
        QVERIFY(!db.tableExists(QStringLiteral("graded"))); // the creation itself waited
    else
        QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM \"graded\"")), qint64(0)); // the fill waited

    QVERIFY2(other.run({letGo}), qPrintable(other.failure()));
    const QString again = deleting ? name : QStringLiteral("graded2");
    field->setText(again);
    if (deleting)
        db.boxAnswerer().plan(BoxAnswer::press(QMessageBox::Yes));
    const QList<RecordedBox> secondTime = db.click(button);
    QVERIFY2(secondTime.size() == (deleting ? 2 : 1), qPrintable(describeBoxes(secondTime)));
    QCOMPARE(secondTime.last().text, deleting ? again + QStringLiteral("테이블이 삭제되었다")
                                              : again + QStringLiteral(" 테이블이 생성되었습니다"));
    QVERIFY(form->close());
}

void ServerTest::lockWaitsAreBounded_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("aliasSeconds"); // the alias's lock_timeout, empty for none
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");
    const QString postgresql = QStringLiteral("SHOW lock_timeout");
    const QString mariadb = QStringLiteral("SELECT CONCAT(@@SESSION.lock_wait_timeout, ',', "
                                           "@@SESSION.innodb_lock_wait_timeout)");
    const QString sqlite = QStringLiteral("PRAGMA busy_timeout");
    for (const QString &kind : allEnginePaths()) {
        const QString query = onPostgreSql(kind) ? postgresql : kind.contains(QLatin1String("mariadb")) ? mariadb : sqlite;
        const bool onSqlite = query == sqlite;
        const QString byDefault = onPostgreSql(kind) ? QStringLiteral("10s") : onSqlite ? QStringLiteral("5000")
                                                                                          : QStringLiteral("10,10");
        const QString fromAlias = onPostgreSql(kind) ? QStringLiteral("3s") : onSqlite ? QStringLiteral("3000")
                                                                                         : QStringLiteral("3,3");
        QTest::newRow(qPrintable(kind)) << kind << QString() << query << byDefault;
        QTest::newRow(qPrintable(kind + QStringLiteral(", lock_timeout = 3"))) << kind << QStringLiteral("3") << query
                                                                               << fromAlias;
    }
}

// Every session waits for another's lock only a bounded time: 10 s on a
// server and 5 s on SQLite unless the alias says otherwise.
void ServerTest::lockWaitsAreBounded()
{
    QFETCH(QString, kind);
    QFETCH(QString, aliasSeconds);
    QFETCH(QString, query);
    QFETCH(QString, expected);
    OPEN_SERVER_CASE(db, kind);
    if (!aliasSeconds.isEmpty())
        db.addAliasKey(QStringLiteral("lock_timeout"), aliasSeconds);
    QString value;
    const auto error = dbErrorFrom([&] {
        QSqlQuery result = ConnectionRegistry::connectionFor(alias).select(query);
        if (result.next())
            value = result.value(0).toString();
        result.finish();
    });
    db.seen(error);
    QVERIFY2(!error, qPrintable(describe(error)));
    QCOMPARE(value, expected);
}

void ServerTest::sessionsNameThemselves_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("ownName"); // the user's PGAPPNAME, empty for none
    for (const QString &kind : {QStringLiteral("postgresql"), QStringLiteral("odbc"), QStringLiteral("mariadb"),
                                QStringLiteral("odbc-mariadb")})
        QTest::newRow(qPrintable(kind)) << kind << QString();
    QTest::newRow("postgresql, PGAPPNAME") << QStringLiteral("postgresql") << QStringLiteral("office-7");
    QTest::newRow("odbc, PGAPPNAME") << QStringLiteral("odbc") << QStringLiteral("office-7");
}

// An administrator sees which program a session belongs to: PostgreSQL's
// application_name (the user's own PGAPPNAME wins), MariaDB's connection
// attribute program_name.
void ServerTest::sessionsNameThemselves()
{
    QFETCH(QString, kind);
    QFETCH(QString, ownName);
    if (!ownName.isEmpty())
        qputenv("PGAPPNAME", ownName.toUtf8());
    const auto unsetName = qScopeGuard([] { qunsetenv("PGAPPNAME"); });
    OPEN_SERVER_CASE(db, kind);
    const QString query = db.onMariaDb()
        ? QStringLiteral("SELECT ATTR_VALUE FROM performance_schema.session_connect_attrs "
                         "WHERE PROCESSLIST_ID = CONNECTION_ID() AND ATTR_NAME = 'program_name'")
        : QStringLiteral("SELECT current_setting('application_name')");
    QString name;
    const auto error = dbErrorFrom([&] {
        QSqlQuery result = ConnectionRegistry::connectionFor(alias).select(query);
        if (result.next())
            name = result.value(0).toString();
        result.finish();
    });
    db.seen(error);
    QVERIFY2(!error, qPrintable(describe(error)));
    QCOMPARE(name, ownName.isEmpty() ? QCoreApplication::applicationName() : ownName);
}

// ---------------------------------------------------------------------------
// MariaDB's big results: a consistent snapshot, and pages found by the key.

void ServerTest::keyPagesHoldOneStateWhileOthersWrite_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("byKey"); // pages found by the primary key
    for (const QString &kind : {QStringLiteral("mariadb"), QStringLiteral("odbc-mariadb")}) {
        QTest::newRow(qPrintable(kind + QStringLiteral(", one key column"))) << kind << QStringLiteral("keyed") << true;
        QTest::newRow(qPrintable(kind + QStringLiteral(", two key columns"))) << kind << QStringLiteral("pairs") << true;
        QTest::newRow(qPrintable(kind + QStringLiteral(", no key"))) << kind << QStringLiteral("unkeyed") << false;
    }
}

// A result holds one state of the table while another session deletes,
// inserts and changes rows all along: pages anywhere, Last's count and its
// rows are those of the opening. On a table with a primary key the pages
// are found by the key (taken in one pass when a page far from both ends is
// first wanted, not by Last), elsewhere by their offset.
void ServerTest::keyPagesHoldOneStateWhileOthersWrite()
{
    QFETCH(QString, kind);
    QFETCH(QString, table);
    QFETCH(bool, byKey);
    OPEN_SERVER_CASE(db, kind);
    const int made = 12000;
    QStringList statements{QStringLiteral("CREATE TABLE keyed (id INT PRIMARY KEY, v INT) ENGINE=InnoDB"),
                           QStringLiteral("CREATE TABLE pairs (a INT, b VARCHAR(10), v INT, PRIMARY KEY (a, b)) ENGINE=InnoDB"),
                           QStringLiteral("CREATE TABLE unkeyed (id INT, v INT) ENGINE=InnoDB")};
    for (int first = 1; first <= made; first += 1000) {
        QStringList keyed, pairs;
        for (int n = first; n < first + 1000; ++n) {
            keyed << QStringLiteral("(%1, %2)").arg(3 * n).arg(n);
            pairs << QStringLiteral("(%1, 'b%2', %3)").arg(n % 97).arg(n).arg(n);
        }
        statements << QStringLiteral("INSERT INTO keyed VALUES ") + keyed.join(QLatin1Char(','))
                   << QStringLiteral("INSERT INTO pairs VALUES ") + pairs.join(QLatin1Char(','))
                   << QStringLiteral("INSERT INTO unkeyed VALUES ") + keyed.join(QLatin1Char(','));
    }
    statements << QStringLiteral("DELETE FROM keyed WHERE id % 7 = 0") << QStringLiteral("DELETE FROM pairs WHERE v % 7 = 0")
               << QStringLiteral("DELETE FROM unkeyed WHERE id % 7 = 0");
    db.exec(statements.join(QStringLiteral(";\n")));
    // Every row's place at the opening, in the order the key gives (a plain
    // scan of the unkeyed table gives its rows as inserted, which is the same).
    const QString order = table == QLatin1String("pairs") ? QStringLiteral("a, b") : QStringLiteral("id");
    db.exec(QStringLiteral("CREATE TABLE expected AS SELECT ROW_NUMBER() OVER (ORDER BY %1) AS place, v FROM %2")
                .arg(order, table));
    const qint64 rows = db.count(QStringLiteral("SELECT count(*) FROM expected"));
    QVERIFY(rows > 10000);

    Connection &engine = ConnectionRegistry::connectionFor(alias);
    std::unique_ptr<ResultSet> result;
    const auto openError = dbErrorFrom([&] { result = std::make_unique<ResultSet>(engine, QStringLiteral("SELECT * FROM ") + table, 100); });
    db.seen(openError);
    QVERIFY2(!openError, qPrintable(describe(openError)));
    QVERIFY(result->holdsSnapshot());
    QCOMPARE(result->rowsPerRead(), byKey ? ResultSet::RowsPerReadByPlace : ResultSet::RowsPerReadByOffset);
    const int column = int(result->columnNames().indexOf(QStringLiteral("v")));
    QVERIFY(column >= 0);

    int writes = 0;
    auto writeMeanwhile = [&] {
        QString error;
        const int n = made + 1 + writes++;
        const bool written = db.execWithoutWaiting(
            QStringLiteral("DELETE FROM %1 ORDER BY v LIMIT 25;\nUPDATE %1 SET v = -v ORDER BY v DESC LIMIT 10;\n"
                           "INSERT INTO keyed VALUES (%2, %3);\nINSERT INTO unkeyed VALUES (1, %3);\n"
                           "INSERT INTO pairs VALUES (0, 'a%3', %3)")
                .arg(table, QString::number(3 * n + 1), QString::number(n)),
            &error);
        return written ? QString() : error;
    };
    // A page against the places at the opening, as one figure each (the
    // rows, and every value weighed by its place in the page).
    auto shown = [&](const std::vector<ResultRow> &page) {
        qint64 sum = qint64(page.size()) * 1000000007;
        for (size_t i = 0; i < page.size(); ++i)
            sum += page[i].at(column).toLongLong() * qint64(i + 1);
        return sum;
    };
    auto expected = [&](qint64 start, int count) {
        return db.count(QStringLiteral("SELECT count(*) * 1000000007 + coalesce(sum(v * (place - %1)), 0) "
                                       "FROM expected WHERE place > %1 AND place <= %1 + %2")
                            .arg(QString::number(start), QString::number(count)));
    };

    QCOMPARE(writeMeanwhile(), QString());
    for (const qint64 start : {qint64(0), qint64(37), qint64(300), qint64(4000)}) {
        QCOMPARE(writeMeanwhile(), QString());
        QCOMPARE(shown(result->rows(start, 40)), expected(start, 40));
    }
    const ResultSet::Tail tail = result->tail(256, 256);
    QCOMPARE(tail.rowCount, rows);
    QCOMPARE(shown(tail.rows), expected(tail.start, int(tail.rows.size())));
    // Last, and pages near the end, read back from the last row: no pass takes the keys.
    for (const qint64 start : {rows - 1, rows - 300, rows - 4000, rows, rows + 40}) {
        QCOMPARE(writeMeanwhile(), QString());
        for (const int count : {1, 37, 300})
            QCOMPARE(shown(result->rows(start, count)), expected(start, count));
    }
    QCOMPARE(ResultSetInspector::indexedPositions(*result), qint64(0));
    // A page far from both ends takes them, once.
    for (const qint64 start : {rows / 2, qint64(1), rows - 1, rows / 3, qint64(255), qint64(256), qint64(257), rows - 300,
                               rows, rows + 40}) {
        QCOMPARE(writeMeanwhile(), QString());
        for (const int count : {1, 37, 300})
            QCOMPARE(shown(result->rows(start, count)), expected(start, count));
        QCOMPARE(ResultSetInspector::indexedPositions(*result), byKey ? rows : qint64(0));
    }
    QCOMPARE(result->rowCount(), rows);
}

// The tests run inside the program's application object, as the window does.
int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    ServerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_server.moc"
