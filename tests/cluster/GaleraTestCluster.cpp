/*
 * Describes a running Galera cluster to the tests and drives its nodes through two external
 * commands. The constructor reads the run's variables once into the members; connections, the host
 * list and the scratch server are then built from them on request. Killing, starting and
 * administering a node share one process runner, which turns a failed command into false and an
 * error text. Nodes count from 1, while the port list is indexed from 0.
 */
#include "GaleraTestCluster.h"

#include "MariaDbTestServer.h"
#include "SourceTree.h"

#include <QProcess>

namespace {
// Long enough for a node to recover and catch up after it was killed.
const int nodeStartMs = 120000;
} // namespace

const GaleraTestCluster &GaleraTestCluster::ofThisRun()
{
    // Built at the first call and shared afterwards, so the variables are read once.
    static const GaleraTestCluster cluster;
    return cluster;
}

GaleraTestCluster::GaleraTestCluster()
    : TestServer(QStringLiteral("Galera cluster"), QStringLiteral("TBLCREATE_TEST_GALERA"))
{
    m_hostAddress = take("TBLCREATE_TEST_GALERA_HOST");
    // Skipping empty parts makes an empty text give no ports, rather than one port 0.
    for (const QString &port : take("TBLCREATE_TEST_GALERA_PORTS").split(QLatin1Char(' '), Qt::SkipEmptyParts))
        m_ports << port.toInt();
    m_port = m_ports.value(0, -1);
    m_user = take("TBLCREATE_TEST_GALERA_USER");
    m_password = take("TBLCREATE_TEST_GALERA_PASSWORD");
    m_control = take("TBLCREATE_TEST_GALERA_CTL");
    m_administer = take("TBLCREATE_TEST_GALERA_ADMIN");
}

QString GaleraTestCluster::hostList() const
{
    QStringList hosts;
    for (const int port : m_ports)
        hosts << QStringLiteral("%1:%2").arg(m_hostAddress).arg(port);
    return hosts.join(QLatin1Char(','));
}

NativeConnection GaleraTestCluster::connectionTo(int node, const QString &database) const
{
    NativeConnection connection;
    connection.driver = QStringLiteral("QMYSQL");
    connection.database = database;
    connection.host = m_hostAddress;
    connection.port = portOf(node);
    connection.options = QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10");
    connection.user = m_user;
    connection.password = m_password;
    // Without the wait, a count on one node could miss what another node has just committed.
    connection.setup = QStringList{MariaDbTestServer::ansiQuotes(), QStringLiteral("SET SESSION wsrep_sync_wait = 1")};
    return connection;
}

bool GaleraTestCluster::runCommand(const QString &program, const QStringList &arguments, const QByteArray &input,
                                   QString *error) const
{
    QProcess process;
    // Merged, so the error text below holds what the command wrote to either stream.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.write(input);
    // Ends the command's input; one that reads to the end would otherwise wait until the limit.
    process.closeWriteChannel();
    // A command that does not start, overruns the limit, crashes or exits with another code than 0
    // ends in the failure path.
    if (process.waitForFinished(nodeStartMs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0)
        return true;
    if (error)
        *error = QStringLiteral("%1 %2: %3")
                     .arg(program, arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(process.readAll()));
    return false;
}

bool GaleraTestCluster::kill(int node, QString *error) const
{
    return runCommand(m_control, {QString::number(node), QStringLiteral("kill")}, {}, error);
}

bool GaleraTestCluster::start(int node, QString *error) const
{
    return runCommand(m_control, {QString::number(node), QStringLiteral("start")}, {}, error);
}

bool GaleraTestCluster::administer(int node, const QString &statements, QString *error) const
{
    return runCommand(m_administer, {QString::number(node)}, statements.toUtf8(), error);
}

ScratchServer GaleraTestCluster::scratchServer() const
{
    const QString demo = SourceTree::demoFolder();
    ScratchServer server;
    server.unavailableReason = unavailableReason();
    // Names no database, as the scratch one has yet to be created.
    server.connection = connectionTo(1, QString());
    server.createDatabase = QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4");
    server.dropDatabase = QStringLiteral("DROP DATABASE IF EXISTS %1");
    server.demoFiles = QStringList{demo + QStringLiteral("/mariadb/schema.sql"), demo + QStringLiteral("/data.sql")};
    server.tablesQuery = QStringLiteral("SELECT table_name FROM information_schema.tables "
                                        "WHERE table_schema = DATABASE() AND table_type = 'BASE TABLE'");
    server.oneStatementPerCall = true;
    return server;
}
