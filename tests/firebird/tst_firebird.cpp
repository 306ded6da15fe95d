// The window and the engine on Firebird, where it differs from the other
// engines: its 4-byte FLOAT, its names of 31 bytes, a commit that it refuses
// (which Qt's driver reports as a success), a bounded wait for a table that
// another connection holds, and no transaction left while the user is idle.
// Every case works in a scratch Firebird file of its own (the kind
// "firebird" of ServerCase), and on the test server where the run has one
// (the kind "firebird-server").

#include "ConnectionRegistry.h"
#include "ErrorText.h"
#include "ServerCase.h"
#include "TApplication.h"
#include "TEdit.h"
#include "TQuery.h"
#include "TSpeedButton.h"
#include "Unit1.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {
QString describeBoxes(const QList<RecordedBox> &boxes)
{
    QStringList lines;
    for (const RecordedBox &box : boxes)
        lines << QStringLiteral("[%1] %2 (icon %3)").arg(box.caption, box.text).arg(int(box.icon));
    return lines.isEmpty() ? QStringLiteral("no box") : lines.join(QLatin1Char('\n'));
}

// A connection of the test's own to the case's database, beside the engine's.
class SecondConnection
{
public:
    explicit SecondConnection(const AliasDatabase &db)
        : m_name(QStringLiteral("second:") + QUuid::createUuid().toString())
    {
        QString error;
        m_open = db.nativeConnection().open(m_name, &error);
        if (!m_open)
            qWarning("the second connection failed: %s", qPrintable(error));
    }
    ~SecondConnection()
    {
        { QSqlDatabase::database(m_name, false).close(); }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isOpen() const { return m_open; }
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_open = false;
};

// Transactions of other users' attachments than the asking one (the
// server's own, such as its garbage collector's, left out), as Firebird's
// monitoring tables show them.
qint64 othersTransactions(const AliasDatabase &db)
{
    return db.count(QStringLiteral("SELECT count(*) FROM MON$TRANSACTIONS T JOIN MON$ATTACHMENTS A "
                                   "ON A.MON$ATTACHMENT_ID = T.MON$ATTACHMENT_ID "
                                   "WHERE A.MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND A.MON$SYSTEM_FLAG = 0"));
}
} // namespace

class FirebirdTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void studentNumbersStayExact_data();
    void studentNumbersStayExact();
    void refusedCommitIsAnError_data();
    void refusedCommitIsAnError();
    void nameLongerThanTheServerKeepsIsRefused_data();
    void nameLongerThanTheServerKeepsIsRefused();
    void deleteGivesUpOnAHeldTable_data();
    void deleteGivesUpOnAHeldTable();
    void idleGridHoldsNoTransaction_data();
    void idleGridHoldsNoTransaction();
    void passwordFromTheEnvironmentOrTheDialog();
    void serverSessionNamesTheProgram();

private:
    static void addKindRows();
};

void FirebirdTest::init()
{
    ConnectionRegistry::shutDown();
}

void FirebirdTest::cleanup()
{
    ConnectionRegistry::shutDown();
}

void FirebirdTest::addKindRows()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("embedded") << QStringLiteral("firebird");
    QTest::newRow("server") << QStringLiteral("firebird-server");
}

void FirebirdTest::studentNumbersStayExact_data()
{
    addKindRows();
}

// Firebird's FLOAT would keep 20240001 as 20240000 and 93.8 as
// 93.8000030517578: the created table's numbers are 8 bytes, as elsewhere.
void FirebirdTest::studentNumbersStayExact()
{
    QFETCH(QString, kind);
    OPEN_SERVER_CASE(db, kind);
    QString error;
    QVERIFY2(db.exec(QStringLiteral("INSERT INTO student (SNo, SName, Dept, \"YEAR\", Phone) "
                                    "VALUES (20240001, '새내기', '수학과', 1, '010-0000-0001');"
                                    "INSERT INTO \"Enrollment\" (SNo, Course, Grade, MidTerm, Final, Attendance) "
                                    "VALUES (20240001, '미적분', 4.3, 93.8, 88.25, 100)"),
                     &error),
             qPrintable(error));
    const std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
    QVERIFY(form);
    form->Edit1->setText(QStringLiteral("신입생"));
    const QList<RecordedBox> shown = db.click(form->btntblcreate);
    QVERIFY2(shown.size() == 1 && shown.at(0).icon == QMessageBox::NoIcon, qPrintable(describeBoxes(shown)));
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM \"신입생\" WHERE SNo = 20240001 AND MidTerm = 93.8")),
             qint64(1));
    // Every number column is a double (blr_double, 27).
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F "
                                     "ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = '신입생' "
                                     "AND F.RDB$FIELD_TYPE = 27")),
             qint64(5));
    bool found = false;
    for (qint64 row = 0; row < form->Query1->KnownRowCount(); ++row)
        if (form->Query1->Value(row, 0).toDouble() == 20240001.0
            && form->Query1->Value(row, 3).toString() == QLatin1String("93.8"))
            found = true;
    QVERIFY(found);
}

void FirebirdTest::refusedCommitIsAnError_data()
{
    addKindRows();
}

// Firebird checks a dropped table's dependants at the commit. Qt's driver
// reports the refused commit as a success and leaves its transaction open;
// the window reports Firebird's refusal, the table stays, and the next
// command works.
void FirebirdTest::refusedCommitIsAnError()
{
    QFETCH(QString, kind);
    OPEN_SERVER_CASE(db, kind);
    QString error;
    QVERIFY2(db.exec(QStringLiteral("CREATE TABLE \"성적\" (n integer);"
                                    "CREATE VIEW \"성적보기\" AS SELECT n FROM \"성적\""),
                     &error),
             qPrintable(error));
    const std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
    QVERIFY(form);
    db.boxAnswerer().plan(BoxAnswer::press(QMessageBox::Yes));
    form->Edit2->setText(QStringLiteral("성적"));
    QList<RecordedBox> shown = db.click(form->btntbldelete);
    QVERIFY2(shown.size() == 2, qPrintable(describeBoxes(shown)));
    QCOMPARE(shown.at(1).caption, ErrorText::Title());
    QCOMPARE(shown.at(1).icon, QMessageBox::Critical);
    QVERIFY2(shown.at(1).text.contains(QLatin1String("dependencies")), qPrintable(shown.at(1).text));
    QVERIFY(db.tableExists(QStringLiteral("성적")));
    QCOMPARE(form->Edit2->Text(), QStringLiteral("성적"));
    QCOMPARE(othersTransactions(db), qint64(0));

    // Nothing of the refused drop is left to hold the next command back.
    form->Edit1->setText(QStringLiteral("ABC"));
    shown = db.click(form->btntblcreate);
    QVERIFY2(shown.size() == 1 && shown.at(0).icon == QMessageBox::NoIcon, qPrintable(describeBoxes(shown)));
    QVERIFY(db.exec(QStringLiteral("DROP VIEW \"성적보기\"")));
    db.boxAnswerer().plan(BoxAnswer::press(QMessageBox::Yes));
    form->Edit2->setText(QStringLiteral("성적"));
    shown = db.click(form->btntbldelete);
    QVERIFY2(shown.size() == 2, qPrintable(describeBoxes(shown)));
    QCOMPARE(shown.at(1).text, QStringLiteral("성적테이블이 삭제되었다"));
    QVERIFY(!db.tableExists(QStringLiteral("성적")));
}

void FirebirdTest::nameLongerThanTheServerKeepsIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("complaint"); // empty: the name is kept
    const QString tenSyllables = QString(10, QChar(0xD559)); // 30 bytes in UTF-8
    for (const QString &kind : {QStringLiteral("firebird"), QStringLiteral("firebird-server")}) {
        const QString prefix = kind + QLatin1Char(' ');
        QTest::newRow(qPrintable(prefix + "31 bytes")) << kind << tenSyllables + QLatin1Char('x') << QString();
        QTest::newRow(qPrintable(prefix + "33 bytes"))
            << kind << tenSyllables + QChar(0xD559)
            << QStringLiteral("33바이트이지만, 이 서버는 이름의 처음 31바이트만 보관합니다");
        QTest::newRow(qPrintable(prefix + "32 ASCII")) << kind << QString(32, QLatin1Char('n'))
                                                       << QStringLiteral("32바이트이지만");
        QTest::newRow(qPrintable(prefix + "beyond U+FFFF"))
            << kind << QStringLiteral("성적") + QString::fromUcs4(U"\U0001F600")
            << QStringLiteral("U+FFFF 너머의 문자(U+1F600)");
    }
}

// Firebird 3 keeps names of 31 bytes in a character set of at most three
// bytes a character: a longer name, or one with a character beyond U+FFFF,
// is refused in Korean before any statement runs, on both commands.
void FirebirdTest::nameLongerThanTheServerKeepsIsRefused()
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
    if (complaint.isEmpty()) {
        QCOMPARE(shown.at(0).text, name + QStringLiteral(" 테이블이 생성되었습니다"));
        QVERIFY(db.tableExists(name));
        return;
    }
    QCOMPARE(shown.at(0).icon, QMessageBox::Critical);
    QVERIFY2(shown.at(0).text.contains(complaint), qPrintable(shown.at(0).text));
    QCOMPARE(db.tableCount(), tables);
    QCOMPARE(form->Edit1->Text(), name);

    db.boxAnswerer().plan(BoxAnswer::press(QMessageBox::Yes));
    form->Edit2->setText(name);
    shown = db.click(form->btntbldelete);
    QVERIFY2(shown.size() == 2, qPrintable(describeBoxes(shown)));
    QCOMPARE(shown.at(1).icon, QMessageBox::Critical);
    QVERIFY2(shown.at(1).text.contains(complaint), qPrintable(shown.at(1).text));
    QCOMPARE(db.tableCount(), tables);
}

void FirebirdTest::deleteGivesUpOnAHeldTable_data()
{
    addKindRows();
}

// Another connection has the table open (a prepared statement on it). The
// drop waits the alias's lock_timeout and ends with the engine's sentence
// before Firebird's words; once the other lets go, the same drop works.
void FirebirdTest::deleteGivesUpOnAHeldTable()
{
    QFETCH(QString, kind);
    OPEN_SERVER_CASE(db, kind);
    db.addAliasKey(QStringLiteral("lock_timeout"), QStringLiteral("1"));
    QVERIFY(db.exec(QStringLiteral("CREATE TABLE \"held\" (n integer)")));
    auto other = std::make_unique<SecondConnection>(db);
    QVERIFY(other->isOpen());
    auto holding = std::make_unique<QSqlQuery>(other->database());
    QVERIFY2(holding->prepare(QStringLiteral("SELECT n FROM \"held\"")), qPrintable(holding->lastError().text()));

    const std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
    QVERIFY(form);
    db.boxAnswerer().plan(BoxAnswer::press(QMessageBox::Yes));
    form->Edit2->setText(QStringLiteral("held"));
    QList<RecordedBox> shown = db.click(form->btntbldelete);
    QVERIFY2(shown.size() == 2, qPrintable(describeBoxes(shown)));
    QCOMPARE(shown.at(1).icon, QMessageBox::Critical);
    const QString sentence =
        QStringLiteral("다른 사용자나 프로그램이 테이블을 사용하고 있어서 1초 동안 기다리다가 그만두었습니다.\n");
    QVERIFY2(shown.at(1).text.startsWith(sentence), qPrintable(shown.at(1).text));
    QVERIFY2(shown.at(1).text.contains(QLatin1String("lock time-out")), qPrintable(shown.at(1).text));
    QVERIFY(db.tableExists(QStringLiteral("held")));
    QCOMPARE(form->Edit2->Text(), QStringLiteral("held"));

    holding.reset();
    other.reset();
    db.boxAnswerer().plan(BoxAnswer::press(QMessageBox::Yes));
    shown = db.click(form->btntbldelete);
    QVERIFY2(shown.size() == 2, qPrintable(describeBoxes(shown)));
    QCOMPARE(shown.at(1).text, QStringLiteral("held테이블이 삭제되었다"));
    QVERIFY(!db.tableExists(QStringLiteral("held")));
}

void FirebirdTest::idleGridHoldsNoTransaction_data()
{
    addKindRows();
}

// Qt's driver would keep a query's transaction open until the query object
// goes, and with it the oldest active transaction: old row versions pile up.
// While the grid shows a result and the user does nothing, the program holds
// no transaction.
void FirebirdTest::idleGridHoldsNoTransaction()
{
    QFETCH(QString, kind);
    OPEN_SERVER_CASE(db, kind);
    const std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
    QVERIFY(form);
    QVERIFY(form->Query1->Active());
    form->Edit1->setText(QStringLiteral("ABC"));
    const QList<RecordedBox> shown = db.click(form->btntblcreate);
    QVERIFY2(shown.size() == 1 && shown.at(0).icon == QMessageBox::NoIcon, qPrintable(describeBoxes(shown)));
    form->Query1->Last();
    QVERIFY(form->Query1->Eof());
    QTRY_COMPARE_WITH_TIMEOUT(othersTransactions(db), qint64(0), 30000);
}

// On a server the password comes from ISC_PASSWORD, as for Firebird's own
// tools, or else from the login dialog; a wrong one in ISC_PASSWORD brings
// the dialog with the server's refusal.
void FirebirdTest::passwordFromTheEnvironmentOrTheDialog()
{
    OPEN_SERVER_CASE(db, QStringLiteral("firebird-server"));
    const QByteArray before = qgetenv("ISC_PASSWORD");
    const auto restore = qScopeGuard([&] {
        if (before.isNull())
            qunsetenv("ISC_PASSWORD");
        else
            qputenv("ISC_PASSWORD", before);
    });
    qputenv("ISC_PASSWORD", db.password().toUtf8());
    {
        const std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
        QVERIFY(form);
        QVERIFY(form->Query1->Active());
        QCOMPARE(db.loginPrompts().size(), 0);
    }
    ConnectionRegistry::shutDown();
    qputenv("ISC_PASSWORD", "not the password");
    db.answerLogin({db.password()});
    {
        const std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
        QVERIFY(form);
        QVERIFY(form->Query1->Active());
        QCOMPARE(db.loginPrompts().size(), 1);
    }
}

// A server's administrator sees which program a session belongs to: the
// client library names the process (MON$REMOTE_PROCESS).
void FirebirdTest::serverSessionNamesTheProgram()
{
    OPEN_SERVER_CASE(db, QStringLiteral("firebird-server"));
    const std::unique_ptr<Tfrmtblcreate> form = db.startWindow();
    QVERIFY(form);
    const QString program = QCoreApplication::applicationFilePath();
    QCOMPARE(db.count(QStringLiteral("SELECT count(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                     "CURRENT_CONNECTION AND MON$REMOTE_PROCESS = '%1'")
                          .arg(program)),
             qint64(1));
}

// The tests run inside the program's application object, as the window does.
int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    FirebirdTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_firebird.moc"
