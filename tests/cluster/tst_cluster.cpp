// The program on a three-node MariaDB Galera cluster (scripts/test starts it
// with scripts/galera-test-cluster, TBLCREATE_TEST_GALERA_* variables). Every
// case works in a scratch database of its own, made on node 1 and replicated
// to the others, with the alias "haksa" on one node or on all of them.
//
// What a cluster does that one server does not: a change made on another
// node is applied at once and rolls back the program's read snapshot
// instead of waiting for it; it refuses what it cannot replicate; two nodes
// take the same name at the same moment; a node dies and the others go on.

#include "AliasConfig.h"
#include "ClientProcess.h"
#include "Connection.h"
#include "ConnectionRegistry.h"
#include "DbErrorCapture.h"
#include "ErrorText.h"
#include "GaleraTestCluster.h"
#include "ModalBoxAnswerer.h"
#include "OtherSession.h"
#include "PromptRecorder.h"
#include "ServerScratchDatabase.h"
#include "TApplication.h"
#include "TDBNavigator.h"
#include "TDataSource.h"
#include "TEdit.h"
#include "TQuery.h"
#include "TSpeedButton.h"
#include "TestRequirements.h"
#include "Unit1.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <memory>
#include <optional>

namespace {
const QString alias = QStringLiteral("haksa");
const qint64 demoStudents = 32;
const qint64 demoJoinRows = 104;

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

// Waits for the event without running the event loop: nothing of the
// program's own (such as a result's check whether others wait for it) may
// run meanwhile.
template <class Done>
bool waitWithoutEvents(Done done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}
} // namespace

class ClusterTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowCreatesShowsAndDropsOnEveryNode_data();
    void windowCreatesShowsAndDropsOnEveryNode();
    void alterOnAnotherNodeWhileTheUserReads_data();
    void alterOnAnotherNodeWhileTheUserReads();
    void refusalToReplicateSaysWhy();
    void sameNameAtOnceOnTwoNodesMakesOneTable();
    // Last: it kills a node and waits for it to rejoin.
    void nodeKilledUnderAHostListTheNextCommandWorks();

private:
    // The alias "haksa" on the scratch database, on `host` (a node's
    // address, or a host list) and `port` (none for a list); the file's path.
    QString writeAlias(const QString &fileName, const QString &host, int port) const;
    QString aliasOnNode(const QString &fileName, int node) const;
    // The count `query` answers on `node`, -1 when it failed.
    qint64 countOn(int node, const QString &query) const;
    bool tableOnEveryNode(const QString &table, qint64 rows) const;
    bool tableOnNoNode(const QString &table) const;
    std::unique_ptr<Tfrmtblcreate> startWindow();
    QList<RecordedBox> click(QWidget *button);

    const GaleraTestCluster &m_cluster = GaleraTestCluster::ofThisRun();
    QTemporaryDir m_folder;
    std::unique_ptr<ServerScratchDatabase> m_scratch;
    std::unique_ptr<PromptRecorder> m_prompt;
    std::unique_ptr<ModalBoxAnswerer> m_boxes;
};

void ClusterTest::initTestCase()
{
    QVERIFY2(application(), "the tests run inside the program's own application object");
    QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("home")));
    qputenv("HOME", m_folder.filePath(QStringLiteral("home")).toLocal8Bit());
}

void ClusterTest::init()
{
    if (!m_cluster.isAvailable())
        SKIP_UNLESS_REQUIRED(m_cluster.unavailableReason());
    QCOMPARE(m_cluster.nodes(), 3);
    m_scratch = std::make_unique<ServerScratchDatabase>(m_cluster.scratchServer());
    QVERIFY2(m_scratch->isValid(), qPrintable(m_scratch->error()));
    m_prompt = std::make_unique<PromptRecorder>(QStringList{m_cluster.password()});
    m_boxes = std::make_unique<ModalBoxAnswerer>();
}

void ClusterTest::cleanup()
{
    ConnectionRegistry::shutDown();
    AliasConfig::setConfigFileOverride(QString());
    // No message of the program's holds the password.
    if (m_boxes)
        for (const RecordedBox &box : m_boxes->boxes())
            QVERIFY(!box.text.contains(m_cluster.password()));
    m_boxes.reset();
    m_prompt.reset();
    m_scratch.reset();
}

QString ClusterTest::writeAlias(const QString &fileName, const QString &host, int port) const
{
    const QString path = m_folder.filePath(fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    QString text = QStringLiteral("[haksa]\ndriver = mariadb\ndatabase = %1\nhost = \"%2\"\nuser = %3\n"
                                  "options = MYSQL_OPT_CONNECT_TIMEOUT=5\n")
                       .arg(m_scratch->name(), host, m_cluster.user());
    if (port > 0)
        text += QStringLiteral("port = %1\n").arg(port);
    file.write(text.toUtf8());
    return path;
}

QString ClusterTest::aliasOnNode(const QString &fileName, int node) const
{
    return writeAlias(fileName, m_cluster.hostAddress(), m_cluster.portOf(node));
}

qint64 ClusterTest::countOn(int node, const QString &query) const
{
    QString error;
    const qint64 count = m_cluster.connectionTo(node, m_scratch->name()).run(&error, [&](QSqlDatabase &db) -> qint64 {
        QSqlQuery answer(db);
        return answer.exec(query) && answer.next() ? answer.value(0).toLongLong() : -1;
    });
    return error.isEmpty() ? count : -1;
}

bool ClusterTest::tableOnEveryNode(const QString &table, qint64 rows) const
{
    for (int node = 1; node <= m_cluster.nodes(); ++node)
        if (countOn(node, QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)) != rows)
            return false;
    return true;
}

bool ClusterTest::tableOnNoNode(const QString &table) const
{
    for (int node = 1; node <= m_cluster.nodes(); ++node)
        if (countOn(node, QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = "
                                         "DATABASE() AND table_name = '%1'")
                              .arg(table))
            != 0)
            return false;
    return true;
}

std::unique_ptr<Tfrmtblcreate> ClusterTest::startWindow()
{
    std::unique_ptr<Tfrmtblcreate> form;
    const auto startError = dbErrorFrom([&] { form = std::make_unique<Tfrmtblcreate>(); });
    if (startError) {
        qWarning("the window did not start: %s", qPrintable(describe(startError)));
        return nullptr;
    }
    return form;
}

QList<RecordedBox> ClusterTest::click(QWidget *button)
{
    m_boxes->clear();
    QTest::mouseClick(button, Qt::LeftButton);
    return m_boxes->boxes();
}

// ---------------------------------------------------------------------------

void ClusterTest::windowCreatesShowsAndDropsOnEveryNode_data()
{
    QTest::addColumn<int>("node");
    QTest::newRow("node 1") << 1;
    QTest::newRow("node 3") << 3;
}

// The program on one node; what it makes and drops is made and dropped on all.
void ClusterTest::windowCreatesShowsAndDropsOnEveryNode()
{
    QFETCH(int, node);
    AliasConfig::setConfigFileOverride(aliasOnNode(QStringLiteral("aliases.ini"), node));
    const std::unique_ptr<Tfrmtblcreate> form = startWindow();
    QVERIFY(form);
    QVERIFY(form->Query1->Active());
    QCOMPARE(form->Query1->KnownRowCount(), demoStudents);
    QTest::mouseClick(form->DBNavigator1->button(TDBNavigator::nbLast), Qt::LeftButton);
    QCOMPARE(form->Query1->RecNo(), demoStudents - 1);
    QVERIFY(m_boxes->boxes().isEmpty());

    form->Edit1->setText(QStringLiteral("Replicated"));
    QList<RecordedBox> shown = click(form->btntblcreate);
    QVERIFY2(shown.size() == 1, qPrintable(describeBoxes(shown)));
    QCOMPARE(shown.at(0).text, QStringLiteral("Replicated 테이블이 생성되었습니다"));
    QVERIFY(tableOnEveryNode(QStringLiteral("Replicated"), demoJoinRows));
    // Jumps through the new table: Last, First, and back and forth.
    QCOMPARE(form->Query1->KnownRowCount(), demoJoinRows);
    QTest::mouseClick(form->DBNavigator1->button(TDBNavigator::nbLast), Qt::LeftButton);
    QCOMPARE(form->Query1->RecNo(), demoJoinRows - 1);
    QVERIFY(form->Query1->Eof());
    QTest::mouseClick(form->DBNavigator1->button(TDBNavigator::nbFirst), Qt::LeftButton);
    QCOMPARE(form->Query1->RecNo(), qint64(0));
    form->Query1->MoveBy(60);
    QCOMPARE(form->Query1->RecNo(), qint64(60));
    QVERIFY(!form->Query1->Value(60, 1).toString().isEmpty());

    m_boxes->plan(BoxAnswer::press(QMessageBox::Yes));
    form->Edit2->setText(QStringLiteral("Replicated"));
    shown = click(form->btntbldelete);
    QVERIFY2(shown.size() == 2, qPrintable(describeBoxes(shown)));
    QCOMPARE(shown.at(1).text, QStringLiteral("Replicated테이블이 삭제되었다"));
    QVERIFY(tableOnNoNode(QStringLiteral("Replicated")));
    QCOMPARE(m_prompt->calls().size(), 1);
}

void ClusterTest::alterOnAnotherNodeWhileTheUserReads_data()
{
    QTest::addColumn<bool>("last");
    QTest::newRow("a move") << false;
    QTest::newRow("Last") << true; // counts in the snapshot, then reads the last rows
}

// An administrator's ALTER TABLE on node 2 while the user reads on node 1:
// the cluster applies it on node 1 at once and rolls the grid's snapshot
// back. The user's next move reads again, in a new snapshot, with no error.
void ClusterTest::alterOnAnotherNodeWhileTheUserReads()
{
    QFETCH(bool, last);
    const int rows = 20000; // more than the dataset keeps, so moves read
    QString error;
    QVERIFY2(m_scratch->exec(QStringLiteral("CREATE TABLE numbers (n integer PRIMARY KEY, label varchar(20));"
                                            "INSERT INTO numbers SELECT seq, CONCAT('row ', seq) FROM seq_1_to_%1")
                                 .arg(rows),
                             &error),
             qPrintable(error));
    AliasConfig::setConfigFileOverride(aliasOnNode(QStringLiteral("aliases.ini"), 1));
    Navigated view(QStringLiteral("SELECT * FROM numbers"));
    const auto openError = dbErrorFrom([&] { view.query.Open(); });
    QVERIFY2(!openError, qPrintable(describe(openError)));
    const auto firstMoves = dbErrorFrom([&] {
        view.query.MoveBy(9000);
        view.query.Value(view.query.RecNo(), 0);
    });
    QVERIFY2(!firstMoves, qPrintable(describe(firstMoves)));
    QCOMPARE(view.query.FieldCount(), 2);

    OtherSession administrator(m_cluster.connectionTo(2, m_scratch->name()));
    administrator.send({QStringLiteral("ALTER TABLE numbers ADD COLUMN extra integer")});
    QVERIFY2(waitWithoutEvents([&] { return administrator.done(); }, 30000), "the ALTER TABLE on node 2 still waits");
    QCOMPARE(administrator.failure(), QString());
    // Node 1 has applied it (the question waits for that).
    QCOMPARE(countOn(1, QStringLiteral("SELECT count(*) FROM information_schema.columns WHERE table_schema = DATABASE() "
                                       "AND table_name = 'numbers'")),
             qint64(3));

    // The next move reads rows not read yet: no error, and the table as it is now.
    const auto nextMove = dbErrorFrom([&] {
        if (last) {
            view.query.Last();
        } else {
            view.query.MoveBy(-8000);
            view.query.Value(view.query.RecNo(), 0);
        }
    });
    QVERIFY2(!nextMove, qPrintable(describe(nextMove)));
    for (int move = 0; move < 10 && view.query.FieldCount() == 2; ++move) {
        const auto later = dbErrorFrom([&] {
            view.query.MoveBy(move % 2 == 0 ? 4500 : -4500);
            view.query.Value(view.query.RecNo(), 0);
        });
        QVERIFY2(!later, qPrintable(describe(later)));
    }
    QCOMPARE(view.query.FieldCount(), 3);
    QCOMPARE(view.query.FieldNames().last(), QStringLiteral("extra"));
    QTest::mouseClick(view.navigator.button(TDBNavigator::nbLast), Qt::LeftButton);
    QCOMPARE(view.query.RecNo(), qint64(rows - 1));
    QCOMPARE(view.query.Value(rows - 1, 1).toString(), QStringLiteral("row %1").arg(rows));
}

// A cluster that replicates only tables with a primary key refuses the
// program's table, which has none: the box says why in Korean, followed by
// the server's words, and no table is left on any node.
void ClusterTest::refusalToReplicateSaysWhy()
{
    QString error;
    QVERIFY2(m_cluster.administer(1, QStringLiteral("SET GLOBAL wsrep_mode = 'REQUIRED_PRIMARY_KEY'"), &error),
             qPrintable(error));
    const auto modeBack = qScopeGuard([&] {
        QString resetError;
        if (!m_cluster.administer(1, QStringLiteral("SET GLOBAL wsrep_mode = ''"), &resetError))
            qWarning("wsrep_mode stays on node 1: %s", qPrintable(resetError));
    });
    AliasConfig::setConfigFileOverride(aliasOnNode(QStringLiteral("aliases.ini"), 1));
    const std::unique_ptr<Tfrmtblcreate> form = startWindow();
    QVERIFY(form);

    form->Edit1->setText(QStringLiteral("Keyless"));
    const QList<RecordedBox> shown = click(form->btntblcreate);
    qInfo("%s", qPrintable(describeBoxes(shown)));
    QVERIFY2(shown.size() == 1, qPrintable(describeBoxes(shown)));
    QCOMPARE(shown.at(0).caption, ErrorText::Title());
    QCOMPARE(shown.at(0).icon, QMessageBox::Critical);
    const QString text = shown.at(0).text;
    QVERIFY2(text.contains(QStringLiteral("데이터베이스 클러스터가 이 명령을 거부했습니다")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("Galera replication not supported")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("REQUIRED_PRIMARY_KEY")), qPrintable(text));
    // The sentence comes first, the server's message after it.
    QVERIFY(text.indexOf(QStringLiteral("클러스터")) < text.indexOf(QLatin1String("Galera replication")));
    QVERIFY(tableOnNoNode(QStringLiteral("Keyless")));
    QCOMPARE(form->Edit1->Text(), QStringLiteral("Keyless"));
}

// Two offices create the same name at the same moment, one on node 1 and
// one on node 2: the cluster orders the two CREATE TABLE statements, one
// office gets the table, the other the server's "already exists", and the
// table is whole on every node.
void ClusterTest::sameNameAtOnceOnTwoNodesMakesOneTable()
{
    const QString onNode1 = aliasOnNode(QStringLiteral("node1.ini"), 1);
    const QString onNode2 = aliasOnNode(QStringLiteral("node2.ini"), 2);
    const QString password = m_cluster.password();
    const int attempts = 3;
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        const QString table = QStringLiteral("Shared_%1").arg(attempt);
        ClientProcess first(onNode1, QStringLiteral("create"), table, 1, password);
        ClientProcess second(onNode2, QStringLiteral("create"), table, 1, password);
        QVERIFY2(first.waitForLine(QStringLiteral("READY"), 60000), qPrintable(first.describe()));
        QVERIFY2(second.waitForLine(QStringLiteral("READY"), 60000), qPrintable(second.describe()));
        first.go();
        second.go();
        QVERIFY2(first.finish(120000), qPrintable(first.describe()));
        QVERIFY2(second.finish(120000), qPrintable(second.describe()));

        const QString both = first.describe() + QLatin1Char('\n') + second.describe();
        QVERIFY2(!both.contains(password), "a password appeared in a client's output");
        ClientProcess &winner = first.exitCode() == 0 ? first : second;
        ClientProcess &loser = first.exitCode() == 0 ? second : first;
        QVERIFY2(winner.exitCode() == 0 && loser.exitCode() == 2, qPrintable(both));
        QCOMPARE(winner.results(), QStringList{QStringLiteral("CREATED %1").arg(demoJoinRows)});
        QCOMPARE(loser.results().size(), 1);
        QVERIFY2(loser.results().at(0).startsWith(QLatin1String("REFUSED ")), qPrintable(both));
        QVERIFY2(loser.results().at(0).contains(QLatin1String("already exists")), qPrintable(both));
        QVERIFY(tableOnEveryNode(table, demoJoinRows));
    }
}

// The alias names every node; the node the program is on dies. At most the
// first command meets the dropped connection; the next one works on
// another node. The node rejoins afterwards and has the table too.
void ClusterTest::nodeKilledUnderAHostListTheNextCommandWorks()
{
    AliasConfig::setConfigFileOverride(writeAlias(QStringLiteral("aliases.ini"), m_cluster.hostList(), -1));
    const std::unique_ptr<Tfrmtblcreate> form = startWindow();
    QVERIFY(form);
    QCOMPARE(form->Query1->KnownRowCount(), demoStudents);
    Connection &connection = ConnectionRegistry::connectionFor(alias);
    auto portNow = [&] {
        QSqlQuery port = connection.select(QStringLiteral("SELECT @@port"));
        return port.next() ? port.value(0).toInt() : -1;
    };
    QCOMPARE(portNow(), m_cluster.portOf(1));

    QString error;
    QVERIFY2(m_cluster.kill(1, &error), qPrintable(error));
    const auto rejoin = qScopeGuard([&] {
        QString startError;
        if (!m_cluster.start(1, &startError))
            qWarning("node 1 did not rejoin: %s", qPrintable(startError));
    });

    form->Edit1->setText(QStringLiteral("After_Kill"));
    QList<RecordedBox> shown = click(form->btntblcreate);
    QVERIFY2(shown.size() == 1, qPrintable(describeBoxes(shown)));
    if (shown.at(0).icon == QMessageBox::Critical) {
        qInfo("first command after the kill: %s", qPrintable(shown.at(0).text));
        QVERIFY2(shown.at(0).text.contains(QLatin1String("server has gone away"), Qt::CaseInsensitive)
                     || shown.at(0).text.contains(QLatin1String("connection"), Qt::CaseInsensitive),
                 qPrintable(shown.at(0).text));
        shown = click(form->btntblcreate);
        QVERIFY2(shown.size() == 1, qPrintable(describeBoxes(shown)));
    }
    QCOMPARE(shown.at(0).text, QStringLiteral("After_Kill 테이블이 생성되었습니다"));
    QCOMPARE(form->Query1->KnownRowCount(), demoJoinRows);
    QVERIFY(portNow() != m_cluster.portOf(1));
    for (int node = 2; node <= 3; ++node)
        QCOMPARE(countOn(node, QStringLiteral("SELECT count(*) FROM \"After_Kill\"")), demoJoinRows);

    form->Query1->Close();
    QVERIFY2(m_cluster.start(1, &error), qPrintable(error));
    QCOMPARE(countOn(1, QStringLiteral("SELECT count(*) FROM \"After_Kill\"")), demoJoinRows);
}

// The tests run inside the program's own application object, as the window does.
int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    ClusterTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cluster.moc"
