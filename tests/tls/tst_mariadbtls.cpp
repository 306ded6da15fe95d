// The check of a MariaDB server's certificate and host name, against the
// run's TLS server (scripts/mariadb-tls-test-server), which shows on demand
// a good certificate, one for another host and one from another CA. An alias
// that names a CA, or asks for the check, reaches only a server whose
// certificate that CA signed for the alias's host; any other fails the
// program's start with the library's reason in one box.

#include "AliasConfig.h"
#include "Connection.h"
#include "ConnectionRegistry.h"
#include "DbErrorCapture.h"
#include "MariaDbTlsTestServer.h"
#include "ModalBoxAnswerer.h"
#include "PromptRecorder.h"
#include "ServerScratchDatabase.h"
#include "StandardErrorCapture.h"
#include "TApplication.h"
#include "TQuery.h"
#include "TestRequirements.h"
#include "Unit1.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
const QString alias = QStringLiteral("haksa");
const qint64 demoStudents = 32;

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
} // namespace

class MariaDbTlsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void startChecksTheServer_data();
    void startChecksTheServer();

private:
    // The alias "haksa" on `database` over TCP, with `options`.
    QString writeAlias(const QString &database, const QString &options);

    const MariaDbTlsTestServer &m_server = MariaDbTlsTestServer::ofThisRun();
    QTemporaryDir m_folder;
};

void MariaDbTlsTest::initTestCase()
{
    QVERIFY2(application(), "the tests run inside the program's own application object");
    // Not the developer's ~/.my.cnf: a home folder of the test's own.
    QVERIFY(QDir(m_folder.path()).mkpath(QStringLiteral("home")));
    qputenv("HOME", m_folder.filePath(QStringLiteral("home")).toLocal8Bit());
}

void MariaDbTlsTest::cleanup()
{
    ConnectionRegistry::shutDown();
    AliasConfig::setConfigFileOverride(QString());
    if (m_server.isAvailable())
        QVERIFY(m_server.showCertificate(QStringLiteral("good"), nullptr));
}

QString MariaDbTlsTest::writeAlias(const QString &database, const QString &options)
{
    const QString path = m_folder.filePath(QStringLiteral("aliases.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(QStringLiteral("[haksa]\ndriver = mariadb\ndatabase = %1\nhost = %2\nport = %3\nuser = %4\n"
                              "options = \"%5\"\n")
                   .arg(database, m_server.hostAddress(), QString::number(m_server.port()), m_server.user(), options)
                   .toUtf8());
    file.close();
    AliasConfig::setConfigFileOverride(path);
    return path;
}

void MariaDbTlsTest::startChecksTheServer_data()
{
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<QString>("options"); // %1 is the CA's file
    QTest::addColumn<QString>("refusal"); // empty: the window starts
    QTest::addColumn<bool>("overTls");
    const QString ca = QStringLiteral("SSL_CA=%1;MYSQL_OPT_CONNECT_TIMEOUT=5");
    const QString wrongHost = QStringLiteral("Validation of SSL server certificate failed");
    const QString unknownIssuer = QStringLiteral("unable to get local issuer certificate");
    QTest::newRow("good certificate") << QStringLiteral("good") << ca << QString() << true;
    QTest::newRow("for another host") << QStringLiteral("otherhost") << ca << wrongHost << false;
    QTest::newRow("from another CA") << QStringLiteral("otherca") << ca << unknownIssuer << false;
    // A CA is always checked, whatever the option says.
    QTest::newRow("for another host, check off")
        << QStringLiteral("otherhost") << ca + QStringLiteral(";MYSQL_OPT_SSL_VERIFY_SERVER_CERT=FALSE") << wrongHost
        << false;
    // Asked without a CA: the system's CAs, which never signed the test's.
    QTest::newRow("check asked, system's CAs")
        << QStringLiteral("good") << QStringLiteral("MYSQL_OPT_SSL_VERIFY_SERVER_CERT=TRUE")
        << QStringLiteral("self-signed certificate in certificate chain") << false;
    // An alias that asks for nothing gets what it got before: no check.
    QTest::newRow("nothing asked") << QStringLiteral("otherhost") << QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=5")
                                   << QString() << false;
}

void MariaDbTlsTest::startChecksTheServer()
{
    QFETCH(QString, certificate);
    QFETCH(QString, options);
    QFETCH(QString, refusal);
    QFETCH(bool, overTls);
    if (!m_server.isAvailable())
        SKIP_UNLESS_REQUIRED(m_server.unavailableReason());
    ServerScratchDatabase scratch(m_server.scratchServer());
    QVERIFY2(scratch.isValid(), qPrintable(scratch.error()));
    QString error;
    QVERIFY2(m_server.showCertificate(certificate, &error), qPrintable(error));
    QVERIFY(!writeAlias(scratch.name(), options.contains(QLatin1String("%1")) ? options.arg(m_server.caFile()) : options)
                 .isEmpty());
    PromptRecorder prompt({m_server.password()});
    ModalBoxAnswerer boxes;

    StandardErrorCapture standardError;
    Tfrmtblcreate *form = nullptr;
    const bool created = application()->CreateForm(form);
    const QByteArray written = standardError.finish();
    // Qt's driver knows no such option: it never reaches the driver to be warned about.
    QVERIFY2(!written.contains("MYSQL_OPT_SSL_VERIFY_SERVER_CERT"), written.constData());
    for (const RecordedBox &box : boxes.boxes())
        QVERIFY(!box.text.contains(m_server.password()));

    if (!refusal.isEmpty()) {
        qInfo("%s: %s", QTest::currentDataTag(), qPrintable(describeBoxes(boxes.boxes())));
        QVERIFY(!created);
        QVERIFY(!form);
        QVERIFY2(boxes.boxes().size() == 1, qPrintable(describeBoxes(boxes.boxes())));
        QCOMPARE(boxes.boxes().at(0).caption, QStringLiteral("Application Error"));
        QCOMPARE(boxes.boxes().at(0).icon, QMessageBox::Critical);
        QVERIFY2(boxes.boxes().at(0).text.contains(refusal), qPrintable(boxes.boxes().at(0).text));
        // Refused before any login: no password was asked for, nor sent.
        QCOMPARE(prompt.calls().size(), 0);
        return;
    }
    QVERIFY2(created, qPrintable(describeBoxes(boxes.boxes())));
    QVERIFY2(boxes.boxes().isEmpty(), qPrintable(describeBoxes(boxes.boxes())));
    QVERIFY(form);
    QVERIFY(form->Query1->Active());
    QCOMPARE(form->Query1->KnownRowCount(), demoStudents);
    form->Query1->Close();
    form->hide();
    // The session is the one the check was for: over TLS.
    Connection &connection = ConnectionRegistry::connectionFor(alias);
    QSqlQuery tls = connection.select(QStringLiteral("SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
                                                     "WHERE VARIABLE_NAME = 'SSL_VERSION'"));
    QVERIFY(tls.next());
    QCOMPARE(tls.value(0).toString().startsWith(QLatin1String("TLS")), overTls);
}

// The tests run inside the program's own application object, as the window does.
int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    MariaDbTlsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mariadbtls.moc"
