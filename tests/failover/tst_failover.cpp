// A district's PostgreSQL as the program meets it: an alias that lists a
// primary and its streaming standby, the primary stopped and the standby
// promoted while the window is open, a start on the standby alone, and a
// server that takes its database only over TLS, checked with verify-full
// against a CA made for the run. scripts/test starts the servers
// (scripts/pg-failover-test-servers) and describes them in
// TBLCREATE_TEST_FAILOVER_* variables.
//
// The test functions run in their order and share the servers: the promote
// comes last, and every other one leaves the servers as it found them. The
// primary and its standby are made anew when the test starts, so that it can
// run again on the same servers (scripts/test runs it twice).

#include "AliasConfig.h"
#include "AliasDatabase.h"
#include "Connection.h"
#include "ConnectionRegistry.h"
#include "DbError.h"
#include "DbErrorCapture.h"
#include "ErrorText.h"
#include "FailoverServers.h"
#include "LoginDialogAnswerer.h"
#include "ModalBoxAnswerer.h"
#include "PeerQuery.h"
#include "TApplication.h"
#include "TEdit.h"
#include "TLoginDialog.h"
#include "TQuery.h"
#include "TSpeedButton.h"
#include "TestRequirements.h"
#include "TestServer.h"
#include "Unit1.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QDir>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
const QString alias = QStringLiteral("haksa");
const qint64 demoStudents = 32;
const qint64 demoJoinRows = 104;

// The engine's sentences as the program shows them.
const QString noServerSentence =
    QStringLiteral("별칭 'haksa'의 어느 서버도 명령을 받을 수 없었습니다. 서버가 꺼져 있거나, 연결할 수 없거나, "
                   "변경을 받지 않습니다.");
const QString readOnlySentence = QStringLiteral("서버가 읽기 전용(대기 서버)이어서 변경을 받지 않습니다.");
// The sentence, then the server's words on the same line.
const QString readOnlyRefusal =
    readOnlySentence + QStringLiteral(" ERROR:  cannot execute CREATE TABLE in a read-only transaction");
const QString tlsWantedSentence =
    QStringLiteral("서버가 이 로그인을 암호화된(TLS) 연결로만 받는데, 이 연결은 암호화되지 않았습니다.");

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

const FailoverServers &servers()
{
    return FailoverServers::ofThisRun();
}
} // namespace

class FailoverTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void hostAndPortListsAreReadAsWritten_data();
    void hostAndPortListsAreReadAsWritten();
    void aPortThatIsNoNumberIsRefused();
    void mariaDbTakesNoPortList();
    void mariaDbHostListMovesToTheNextNode();
    void mariaDbWithNoNodeUpFailsWithoutAPasswordDialog();

    void verifyFullChecksTheServersCertificate_data();
    void verifyFullChecksTheServersCertificate();
    void aLoginWithoutTlsSaysTheServerWantsIt();

    void aMissingDatabaseIsNoServerThatIsAway();
    void hostListReachesTheWritablePrimary();
    void aRefusedPasswordBringsTheDialogBack();
    void standbyAloneShowsTheStudentsAndRefusesCreate();
    void primaryDownAndStandbyReadOnlyFailsWithoutAPasswordDialog_data();
    void primaryDownAndStandbyReadOnlyFailsWithoutAPasswordDialog();
    void aSnapshotPeerReachesTheServerOfTheSnapshot();
    void aReadOnlySessionIsLetGoWhereTheAliasWantsToWrite_data();
    void aReadOnlySessionIsLetGoWhereTheAliasWantsToWrite();
    void afterAPromoteTheNextCommandWorksOnTheNewPrimary();

private:
    bool requireServers(const char *file, int line);
    // Writes the configuration file with `section` as the alias "haksa".
    void writeAlias(const QString &section);
    QString serverSection(const QString &hosts, const QString &ports, const QString &database,
                          const QString &options) const;
    // Lets libpq find the test user's password, as a user's ~/.pgpass would.
    void storePassword(bool stored);
    // The server the alias's connection reaches, as it says.
    static int connectedPort();
    // A loopback port that nothing listens on (it was free a moment ago).
    static int deadPort();
    // The alias "haksa" on a MariaDB scratch database with `host` for its host line.
    QString mariaDbSection(const AliasDatabase &db, const QString &host) const;

    QTemporaryDir m_folder;
    QString m_config;
    std::unique_ptr<ModalBoxAnswerer> m_boxes;
};

#define REQUIRE_SERVERS()                                                                                              \
    if (!requireServers(__FILE__, __LINE__))                                                                           \
    return

void FailoverTest::initTestCase()
{
    QVERIFY2(application(), "the tests run inside the program's own application object");
    QVERIFY(m_folder.isValid());
    m_config = m_folder.filePath(QStringLiteral("aliases.ini"));
    for (const char *name : {"PGPASSWORD", "PGSERVICE", "PGSERVICEFILE", "PGOPTIONS", "PGSSLMODE", "PGTARGETSESSIONATTRS"})
        qunsetenv(name);
    // Not the developer's ~/.my.cnf: a home folder of the test's own.
    QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("home")));
    qputenv("HOME", m_folder.filePath(QStringLiteral("home")).toLocal8Bit());
    if (servers().isAvailable()) {
        QFile pgpass(m_folder.filePath(QStringLiteral("pgpass")));
        QVERIFY(pgpass.open(QIODevice::WriteOnly));
        QVERIFY(pgpass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        for (const char *host : {"127.0.0.1", "localhost"})
            pgpass.write(QStringLiteral("%1:*:*:%2:%3\n").arg(QLatin1String(host), servers().user(), servers().password()).toUtf8());
        QString error;
        QVERIFY2(servers().control(QStringLiteral("pair"), QStringLiteral("reset"), &error), qPrintable(error));
    }
}

void FailoverTest::init()
{
    ConnectionRegistry::shutDown();
    AliasConfig::setConfigFileOverride(m_config);
    storePassword(true);
    m_boxes = std::make_unique<ModalBoxAnswerer>();
}

void FailoverTest::cleanup()
{
    ConnectionRegistry::shutDown();
    ConnectionRegistry::setLoginPrompt(&TLoginDialog::Ask);
    AliasConfig::setConfigFileOverride(QString());
    m_boxes.reset();
}

bool FailoverTest::requireServers(const char *file, int line)
{
    if (servers().isAvailable())
        return true;
    TestRequirements::skipOrFail(servers().unavailableReason(), file, line);
    return false;
}

// A file of its own each time: QSettings keeps what it read of a file and
// may miss a change made within the same second.
void FailoverTest::writeAlias(const QString &section)
{
    static int written = 0;
    m_config = m_folder.filePath(QStringLiteral("aliases-%1.ini").arg(++written));
    AliasConfig::setConfigFileOverride(m_config);
    QFile file(m_config);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(section.toUtf8());
}

QString FailoverTest::serverSection(const QString &hosts, const QString &ports, const QString &database,
                                    const QString &options) const
{
    return QStringLiteral("[haksa]\ndriver = postgresql\ndatabase = %1\nhost = %2\nport = %3\nuser = %4\n"
                          "options = %5\n")
        .arg(database, hosts, ports, servers().user(), options);
}

void FailoverTest::storePassword(bool stored)
{
    qputenv("PGPASSFILE", m_folder.filePath(stored ? QStringLiteral("pgpass") : QStringLiteral("no-pgpass")).toLocal8Bit());
}

int FailoverTest::connectedPort()
{
    QSqlQuery query = ConnectionRegistry::connectionFor(alias).select(QStringLiteral("SELECT inet_server_port()"));
    return query.next() ? query.value(0).toInt() : -1;
}

int FailoverTest::deadPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return -1;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

QString FailoverTest::mariaDbSection(const AliasDatabase &db, const QString &host) const
{
    return QStringLiteral("[haksa]\ndriver = mariadb\ndatabase = %1\nhost = %2\nuser = %3\n"
                          "options = MYSQL_OPT_CONNECT_TIMEOUT=5\n")
        .arg(db.serverDatabase(), host, db.user());
}

// Host and port lists as users write them, unquoted: the INI reader's lists
// come back with their commas; connect options stay ';'-separated.
void FailoverTest::hostAndPortListsAreReadAsWritten_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QList<int>>("ports");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("options");
    QTest::newRow("postgresql unquoted")
        << QStringLiteral("host = db1.school,db2.school\nport = 5432,5433\n"
                          "options = target_session_attrs=read-write, connect_timeout=5\n")
        << QStringLiteral("db1.school,db2.school") << QList<int>{5432, 5433} << -1
        << QStringLiteral("target_session_attrs=read-write;connect_timeout=5");
    QTest::newRow("postgresql quoted")
        << QStringLiteral("host = \"db1.school,db2.school\"\nport = \"5432,5433\"\n"
                          "options = \"target_session_attrs=read-write;connect_timeout=5\"\n")
        << QStringLiteral("db1.school,db2.school") << QList<int>{5432, 5433} << -1
        << QStringLiteral("target_session_attrs=read-write;connect_timeout=5");
    QTest::newRow("one port for every host") << QStringLiteral("host = db1.school, db2.school\nport = 5432\n")
                                             << QStringLiteral("db1.school,db2.school") << QList<int>{5432} << 5432
                                             << QString();
    QTest::newRow("a list inside an option")
        << QStringLiteral("options = port=5432,5433, sslmode=verify-full\n") << QString() << QList<int>{} << -1
        << QStringLiteral("port=5432,5433;sslmode=verify-full");
    QTest::newRow("mariadb host:port list") << QStringLiteral("host = node1:3306,node2:3307,node3:3308\n")
                                            << QStringLiteral("node1:3306,node2:3307,node3:3308") << QList<int>{}
                                            << -1 << QString();
}

void FailoverTest::hostAndPortListsAreReadAsWritten()
{
    QFETCH(QString, lines);
    QFETCH(QString, host);
    QFETCH(QList<int>, ports);
    QFETCH(int, port);
    QFETCH(QString, options);
    writeAlias(QStringLiteral("[haksa]\ndriver = postgresql\ndatabase = haksa\n") + lines);
    const AliasSettings settings = AliasConfig::lookup(alias);
    QCOMPARE(settings.host, host);
    QCOMPARE(settings.ports, ports);
    QCOMPARE(settings.port, port);
    QCOMPARE(settings.options, options);
}

void FailoverTest::aPortThatIsNoNumberIsRefused()
{
    writeAlias(QStringLiteral("[haksa]\ndriver = postgresql\ndatabase = haksa\nhost = a,b\nport = 5432,x\n"));
    const auto error = dbErrorFrom([] { AliasConfig::lookup(alias); });
    QVERIFY2(error, "a port list with a piece that is no port was taken");
    QVERIFY2(error->engineMessage().contains(QLatin1String("5432,x")), qPrintable(describe(error)));
}

// Connector/C takes one port; a list names each host's port in host.
void FailoverTest::mariaDbTakesNoPortList()
{
    writeAlias(QStringLiteral("[haksa]\ndriver = mariadb\ndatabase = haksa\nhost = a,b\nport = 3306,3307\n"));
    const auto error = dbErrorFrom([] { ConnectionRegistry::connectionFor(alias).select(QStringLiteral("SELECT 1")); });
    QVERIFY2(error, "a MariaDB alias with a port list was taken");
    QVERIFY2(error->engineMessage().contains(QLatin1String("host:port")), qPrintable(describe(error)));
}

// An unquoted host:port list whose first node is down: the next one takes the session.
void FailoverTest::mariaDbHostListMovesToTheNextNode()
{
    AliasDatabase db(QStringLiteral("mariadb"));
    if (!db.isAvailable())
        SKIP_UNLESS_REQUIRED(db.error());
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    const QString host = db.server()->hostAddress();
    db.writeAliases(mariaDbSection(db, QStringLiteral("%1:%2,%1:%3").arg(host).arg(deadPort()).arg(db.server()->port())));
    QCOMPARE(AliasConfig::lookup(alias).host.count(QLatin1Char(',')), 1);
    LoginDialogAnswerer dialog(true, db.password());
    std::unique_ptr<Tfrmtblcreate> form;
    const auto error = dbErrorFrom([&] { form = std::make_unique<Tfrmtblcreate>(); });
    QVERIFY2(!error, qPrintable(describe(error)));
    QCOMPARE(form->Query1->KnownRowCount(), demoStudents);
    QCOMPARE(dialog.shown, 1); // nothing stores the password: it is asked for, once
    QCOMPARE(dialog.reasonsShown, QStringList{QString()});
    form->Query1->Close();
}

// No node answers: that is no matter of the password.
void FailoverTest::mariaDbWithNoNodeUpFailsWithoutAPasswordDialog()
{
    AliasDatabase db(QStringLiteral("mariadb"));
    if (!db.isAvailable())
        SKIP_UNLESS_REQUIRED(db.error());
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    const QString host = db.server()->hostAddress();
    db.writeAliases(mariaDbSection(db, QStringLiteral("%1:%2,%1:%3").arg(host).arg(deadPort()).arg(deadPort())));
    LoginDialogAnswerer dialog(true, db.password());
    Tfrmtblcreate *form = nullptr;
    QVERIFY(!application()->CreateForm(form));
    QVERIFY2(m_boxes->boxes().size() == 1, qPrintable(describeBoxes(m_boxes->boxes())));
    const QString text = m_boxes->boxes().at(0).text;
    QVERIFY2(text.contains(noServerSentence + QStringLiteral(" Can't connect")), qPrintable(text));
    QCOMPARE(dialog.shown, 0);
}

// sslmode=verify-full with the run's CA as sslrootcert: the server's
// certificate must come from that CA and name the host the alias names.
void FailoverTest::verifyFullChecksTheServersCertificate_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<QString>("rootCertificate");
    QTest::addColumn<QString>("reason"); // empty: the window starts
    QTest::newRow("good") << QStringLiteral("good") << QStringLiteral("ca") << QString();
    QTest::newRow("for another host") << QStringLiteral("other-host") << QStringLiteral("ca")
                                      << QStringLiteral("server certificate for \"db.other.school\" does not match "
                                                        "host name \"localhost\"");
    QTest::newRow("from another CA") << QStringLiteral("other-ca-server") << QStringLiteral("ca")
                                     << QStringLiteral("certificate verify failed");
    QTest::newRow("alias trusts another CA") << QStringLiteral("good") << QStringLiteral("other-ca")
                                             << QStringLiteral("certificate verify failed");
}

void FailoverTest::verifyFullChecksTheServersCertificate()
{
    QFETCH(QString, certificate);
    QFETCH(QString, rootCertificate);
    QFETCH(QString, reason);
    REQUIRE_SERVERS();
    QString controlError;
    const auto goodAgain = qScopeGuard([&] {
        if (certificate != QLatin1String("good"))
            QVERIFY2(servers().control(QStringLiteral("tls"), QStringLiteral("certificate good"), &controlError),
                     qPrintable(controlError));
    });
    if (certificate != QLatin1String("good"))
        QVERIFY2(servers().control(QStringLiteral("tls"), QStringLiteral("certificate ") + certificate, &controlError),
                 qPrintable(controlError));
    // The name checked is host's; hostaddr spares the name lookup.
    writeAlias(serverSection(QStringLiteral("localhost"), QString::number(servers().tlsPort()), servers().tlsDatabase(),
                             QStringLiteral("\"hostaddr=127.0.0.1;sslmode=verify-full;sslrootcert=%1;connect_timeout=10\"")
                                 .arg(servers().caFile(rootCertificate)))
               + QStringLiteral("\n"));
    LoginDialogAnswerer dialog(true, servers().password());

    Tfrmtblcreate *form = nullptr;
    const bool started = application()->CreateForm(form);
    if (reason.isEmpty()) {
        QVERIFY2(started, qPrintable(describeBoxes(m_boxes->boxes())));
        QCOMPARE(form->Query1->KnownRowCount(), demoStudents);
        QSqlQuery tls = ConnectionRegistry::connectionFor(alias).select(
            QStringLiteral("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()"));
        QVERIFY(tls.next());
        QVERIFY(tls.value(0).toBool());
        form->Query1->Close();
        form->hide();
    } else {
        QVERIFY2(!started, "the window started on a server the alias does not trust");
        QVERIFY2(m_boxes->boxes().size() == 1, qPrintable(describeBoxes(m_boxes->boxes())));
        const RecordedBox box = m_boxes->boxes().at(0);
        QCOMPARE(box.caption, QStringLiteral("Application Error"));
        QVERIFY2(box.text.contains(reason), qPrintable(box.text));
        // Nothing to do with a password, nor a server that is down.
        QVERIFY2(!box.text.contains(noServerSentence.left(20)), qPrintable(box.text));
    }
    QCOMPARE(dialog.shown, 0);
}

// The server's rules (hostssl) take the database only over TLS; an alias
// that turns TLS off is told so, and no password dialog comes.
void FailoverTest::aLoginWithoutTlsSaysTheServerWantsIt()
{
    REQUIRE_SERVERS();
    writeAlias(serverSection(QStringLiteral("127.0.0.1"), QString::number(servers().tlsPort()), servers().tlsDatabase(),
                             QStringLiteral("sslmode=disable")));
    LoginDialogAnswerer dialog(true, servers().password());
    Tfrmtblcreate *form = nullptr;
    QVERIFY(!application()->CreateForm(form));
    QVERIFY2(m_boxes->boxes().size() == 1, qPrintable(describeBoxes(m_boxes->boxes())));
    const QString text = m_boxes->boxes().at(0).text;
    // The engine's sentence, then libpq's words.
    QVERIFY2(text.contains(tlsWantedSentence + QStringLiteral(" connection to server at")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("no encryption")), qPrintable(text));
    QCOMPARE(dialog.shown, 0);
}

// A server that takes the call and refuses the login by its own rules is
// no server that is away: its words alone, and no dialog.
void FailoverTest::aMissingDatabaseIsNoServerThatIsAway()
{
    REQUIRE_SERVERS();
    writeAlias(serverSection(QStringLiteral("127.0.0.1,127.0.0.1"),
                             QStringLiteral("%1,%2").arg(servers().primaryPort()).arg(servers().standbyPort()),
                             QStringLiteral("no_such_database"), QStringLiteral("target_session_attrs=any")));
    LoginDialogAnswerer dialog(true, servers().password());
    Tfrmtblcreate *form = nullptr;
    QVERIFY(!application()->CreateForm(form));
    QVERIFY2(m_boxes->boxes().size() == 1, qPrintable(describeBoxes(m_boxes->boxes())));
    const QString text = m_boxes->boxes().at(0).text;
    QVERIFY2(text.contains(QLatin1String("database \"no_such_database\" does not exist")), qPrintable(text));
    QVERIFY2(!text.contains(noServerSentence), qPrintable(text));
    QCOMPARE(dialog.shown, 0);
}

// The standby is listed first; target_session_attrs=read-write passes it by.
void FailoverTest::hostListReachesTheWritablePrimary()
{
    REQUIRE_SERVERS();
    writeAlias(serverSection(QStringLiteral("127.0.0.1,127.0.0.1"),
                             QStringLiteral("%1,%2").arg(servers().standbyPort()).arg(servers().primaryPort()),
                             servers().database(), QStringLiteral("target_session_attrs=read-write, connect_timeout=5")));
    LoginDialogAnswerer dialog(true, servers().password());
    std::unique_ptr<Tfrmtblcreate> form;
    const auto error = dbErrorFrom([&] { form = std::make_unique<Tfrmtblcreate>(); });
    QVERIFY2(!error, qPrintable(describe(error)));
    QCOMPARE(form->Query1->KnownRowCount(), demoStudents);
    QCOMPARE(connectedPort(), servers().primaryPort());

    form->Edit1->setText(QStringLiteral("On_Primary"));
    QTest::mouseClick(form->btntblcreate, Qt::LeftButton);
    QVERIFY2(m_boxes->boxes().size() == 1, qPrintable(describeBoxes(m_boxes->boxes())));
    QCOMPARE(m_boxes->boxes().at(0).text, QStringLiteral("On_Primary 테이블이 생성되었습니다"));
    QCOMPARE(form->Query1->KnownRowCount(), demoJoinRows);
    QCOMPARE(dialog.shown, 0);
}

// With several hosts, a password the servers refuse is still the user's to
// mend: the dialog comes back with the servers' answer, and the right one gets in.
void FailoverTest::aRefusedPasswordBringsTheDialogBack()
{
    REQUIRE_SERVERS();
    storePassword(false);
    writeAlias(serverSection(QStringLiteral("127.0.0.1,127.0.0.1"),
                             QStringLiteral("%1,%2").arg(servers().standbyPort()).arg(servers().primaryPort()),
                             servers().database(), QStringLiteral("target_session_attrs=read-write, connect_timeout=5")));
    LoginDialogAnswerer dialog(true, {QStringLiteral("not-the-password"), servers().password()});
    std::unique_ptr<Tfrmtblcreate> form;
    const auto error = dbErrorFrom([&] { form = std::make_unique<Tfrmtblcreate>(); });
    QVERIFY2(!error, qPrintable(describe(error)));
    QCOMPARE(form->Query1->KnownRowCount(), demoStudents);
    QCOMPARE(connectedPort(), servers().primaryPort());
    QCOMPARE(dialog.shown, 2);
    QCOMPARE(dialog.reasonsShown.value(0), QString()); // asked for, not refused
    QVERIFY2(dialog.reasonsShown.value(1).contains(QLatin1String("password authentication failed")),
             qPrintable(dialog.reasonsShown.value(1)));
    form->Query1->Close();
}

// Only a standby, and an alias that takes any server: the students show,
// and create says that the server takes no change, then the server's words.
void FailoverTest::standbyAloneShowsTheStudentsAndRefusesCreate()
{
    REQUIRE_SERVERS();
    writeAlias(serverSection(QStringLiteral("127.0.0.1"), QString::number(servers().standbyPort()), servers().database(),
                             QStringLiteral("target_session_attrs=any")));
    LoginDialogAnswerer dialog(true, servers().password());
    std::unique_ptr<Tfrmtblcreate> form;
    const auto error = dbErrorFrom([&] { form = std::make_unique<Tfrmtblcreate>(); });
    QVERIFY2(!error, qPrintable(describe(error)));
    QCOMPARE(form->Query1->KnownRowCount(), demoStudents);

    form->Edit1->setText(QStringLiteral("On_Standby"));
    QTest::mouseClick(form->btntblcreate, Qt::LeftButton);
    QVERIFY2(m_boxes->boxes().size() == 1, qPrintable(describeBoxes(m_boxes->boxes())));
    const RecordedBox box = m_boxes->boxes().at(0);
    QCOMPARE(box.caption, ErrorText::Title());
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.startsWith(readOnlyRefusal), qPrintable(box.text));
    QVERIFY2(box.text.contains(QLatin1String("read-only transaction")), qPrintable(box.text));
    QCOMPARE(form->Edit1->Text(), QStringLiteral("On_Standby"));
    QCOMPARE(dialog.shown, 0);
}

// The primary is down and the standby is read-only: no server can take a
// read-write session. That is no matter of the password: the start fails
// with the engine's sentence and libpq's words for each host. A password
// that nothing stores is asked for once (the standby asks for one before it
// says it is read-only), and the dialog does not come back.
void FailoverTest::primaryDownAndStandbyReadOnlyFailsWithoutAPasswordDialog_data()
{
    QTest::addColumn<bool>("passwordStored");
    QTest::newRow("password in pgpass") << true;
    QTest::newRow("password typed") << false;
}

void FailoverTest::primaryDownAndStandbyReadOnlyFailsWithoutAPasswordDialog()
{
    QFETCH(bool, passwordStored);
    REQUIRE_SERVERS();
    QString controlError;
    QVERIFY2(servers().control(QStringLiteral("primary"), QStringLiteral("stop"), &controlError), qPrintable(controlError));
    const auto startAgain = qScopeGuard([&] {
        QVERIFY2(servers().control(QStringLiteral("primary"), QStringLiteral("start"), &controlError),
                 qPrintable(controlError));
    });
    storePassword(passwordStored);
    writeAlias(serverSection(QStringLiteral("127.0.0.1,127.0.0.1"),
                             QStringLiteral("%1,%2").arg(servers().primaryPort()).arg(servers().standbyPort()),
                             servers().database(), QStringLiteral("target_session_attrs=read-write, connect_timeout=5")));
    LoginDialogAnswerer dialog(true, servers().password());

    Tfrmtblcreate *form = nullptr;
    QVERIFY(!application()->CreateForm(form));
    QVERIFY2(m_boxes->boxes().size() == 1, qPrintable(describeBoxes(m_boxes->boxes())));
    const RecordedBox box = m_boxes->boxes().at(0);
    QCOMPARE(box.caption, QStringLiteral("Application Error"));
    QVERIFY2(box.text.contains(noServerSentence + QStringLiteral(" connection to server at")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QLatin1String("session is read-only")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QString::number(servers().primaryPort())), qPrintable(box.text));
    QCOMPARE(dialog.shown, passwordStored ? 0 : 1);
    QCOMPARE(dialog.reasonsShown, passwordStored ? QStringList() : QStringList{QString()});
}

// A peer joins the snapshot of the result's connection: where the alias
// lists several hosts, it must reach the server that connection is on, not
// the first of the list that answers now (here the standby, down when the
// engine logged in and up again when the peer connects).
void FailoverTest::aSnapshotPeerReachesTheServerOfTheSnapshot()
{
    REQUIRE_SERVERS();
    QString controlError;
    QVERIFY2(servers().control(QStringLiteral("standby"), QStringLiteral("stop"), &controlError), qPrintable(controlError));
    {
        const auto startAgain = qScopeGuard([&] { servers().control(QStringLiteral("standby"), QStringLiteral("start"), nullptr); });
        writeAlias(serverSection(QStringLiteral("127.0.0.1,127.0.0.1"),
                                 QStringLiteral("%1,%2").arg(servers().standbyPort()).arg(servers().primaryPort()),
                                 servers().database(), QStringLiteral("target_session_attrs=any, connect_timeout=5")));
        QCOMPARE(connectedPort(), servers().primaryPort());
    }
    QVERIFY2(servers().control(QStringLiteral("standby"), QStringLiteral("status"), &controlError), qPrintable(controlError));

    Connection &engine = ConnectionRegistry::connectionFor(alias);
    // Begun as a result's snapshot is, its settings in the same message.
    engine.begin(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    const auto rollBack = qScopeGuard([&] { engine.rollback(); });
    QSqlQuery exported = engine.select(QStringLiteral("SELECT pg_export_snapshot()"));
    QVERIFY(exported.next());
    const QString snapshot = exported.value(0).toString();
    exported = QSqlQuery();
    const std::unique_ptr<PeerQuery> peer =
        engine.peerInSnapshot(snapshot, QStringLiteral("SELECT inet_server_port(), count(*) FROM student"));
    QVERIFY(peer);
    const std::optional<std::vector<QStringList>> answer = peer->answer();
    QVERIFY2(answer, "the peer could not take up the snapshot");
    QCOMPARE(answer->size(), size_t(1));
    QCOMPARE(answer->at(0), (QStringList{QString::number(servers().primaryPort()), QString::number(demoStudents)}));
}

// A session that the alias took as writable and that then refuses a change
// as read-only (here the session turned so by hand, as a proxy that moved to
// a standby would be) is let go: the next command logs in again and works.
// Where the alias takes any server, the session is kept, as it is what the
// alias asked for.
void FailoverTest::aReadOnlySessionIsLetGoWhereTheAliasWantsToWrite_data()
{
    QTest::addColumn<QString>("sessionAttributes");
    QTest::addColumn<bool>("secondWorks");
    QTest::newRow("read-write") << QStringLiteral("read-write") << true;
    QTest::newRow("any") << QStringLiteral("any") << false;
}

void FailoverTest::aReadOnlySessionIsLetGoWhereTheAliasWantsToWrite()
{
    QFETCH(QString, sessionAttributes);
    QFETCH(bool, secondWorks);
    REQUIRE_SERVERS();
    writeAlias(serverSection(QStringLiteral("127.0.0.1"), QString::number(servers().primaryPort()), servers().database(),
                             QStringLiteral("target_session_attrs=") + sessionAttributes));
    LoginDialogAnswerer dialog(true, servers().password());
    std::unique_ptr<Tfrmtblcreate> form;
    const auto error = dbErrorFrom([&] { form = std::make_unique<Tfrmtblcreate>(); });
    QVERIFY2(!error, qPrintable(describe(error)));
    form->Query1->Close();
    ConnectionRegistry::connectionFor(alias).execute(
        QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));

    const QString table = QStringLiteral("Read_Only_") + QString(sessionAttributes).remove(QLatin1Char('-'));
    form->Edit1->setText(table);
    QTest::mouseClick(form->btntblcreate, Qt::LeftButton);
    QVERIFY2(m_boxes->boxes().size() == 1, qPrintable(describeBoxes(m_boxes->boxes())));
    QVERIFY2(m_boxes->boxes().at(0).text.startsWith(readOnlyRefusal),
             qPrintable(m_boxes->boxes().at(0).text));

    m_boxes->clear();
    QTest::mouseClick(form->btntblcreate, Qt::LeftButton);
    QVERIFY2(m_boxes->boxes().size() == 1, qPrintable(describeBoxes(m_boxes->boxes())));
    if (secondWorks)
        QCOMPARE(m_boxes->boxes().at(0).text, table + QStringLiteral(" 테이블이 생성되었습니다"));
    else
        QVERIFY2(m_boxes->boxes().at(0).text.startsWith(readOnlyRefusal),
                 qPrintable(m_boxes->boxes().at(0).text));
    QCOMPARE(dialog.shown, 0);
}

// The window is open on the primary when it goes down: the next command
// fails, with no password dialog; once the standby is promoted, the next
// command works on it, without a restart of the program.
void FailoverTest::afterAPromoteTheNextCommandWorksOnTheNewPrimary()
{
    REQUIRE_SERVERS();
    writeAlias(serverSection(QStringLiteral("127.0.0.1,127.0.0.1"),
                             QStringLiteral("%1,%2").arg(servers().primaryPort()).arg(servers().standbyPort()),
                             servers().database(), QStringLiteral("target_session_attrs=read-write, connect_timeout=5")));
    LoginDialogAnswerer dialog(true, servers().password());
    std::unique_ptr<Tfrmtblcreate> form;
    const auto error = dbErrorFrom([&] { form = std::make_unique<Tfrmtblcreate>(); });
    QVERIFY2(!error, qPrintable(describe(error)));
    QCOMPARE(form->Query1->KnownRowCount(), demoStudents);
    QCOMPARE(connectedPort(), servers().primaryPort());

    QString controlError;
    QVERIFY2(servers().control(QStringLiteral("primary"), QStringLiteral("stop"), &controlError), qPrintable(controlError));

    // With no server that writes, each command fails in one box and says why.
    form->Edit1->setText(QStringLiteral("After_Failover"));
    for (int command = 0; command < 2; ++command) {
        m_boxes->clear();
        QTest::mouseClick(form->btntblcreate, Qt::LeftButton);
        QVERIFY2(m_boxes->boxes().size() == 1, qPrintable(describeBoxes(m_boxes->boxes())));
        const RecordedBox box = m_boxes->boxes().at(0);
        qInfo("command %d with the primary down: %s", command + 1, qPrintable(box.text));
        QCOMPARE(box.caption, ErrorText::Title());
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY2(box.text.startsWith(noServerSentence + QStringLiteral(" connection to server at")), qPrintable(box.text));
    }

    QElapsedTimer sincePromote;
    sincePromote.start();
    QVERIFY2(servers().control(QStringLiteral("standby"), QStringLiteral("promote"), &controlError),
             qPrintable(controlError));
    const qint64 promoteMs = sincePromote.elapsed();
    m_boxes->clear();
    QTest::mouseClick(form->btntblcreate, Qt::LeftButton);
    qInfo("failover: the promote took %lld ms; the first command after it ended %lld ms after the promote began",
          promoteMs, sincePromote.elapsed());
    QVERIFY2(m_boxes->boxes().size() == 1, qPrintable(describeBoxes(m_boxes->boxes())));
    QCOMPARE(m_boxes->boxes().at(0).text, QStringLiteral("After_Failover 테이블이 생성되었습니다"));
    QCOMPARE(form->Query1->KnownRowCount(), demoJoinRows);
    QCOMPARE(connectedPort(), servers().standbyPort());
    QCOMPARE(dialog.shown, 0);
}

// The tests run inside the program's application object, as the window does.
int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    FailoverTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_failover.moc"
