/*
 * Describes the run's TLS test server from environment variables and switches the certificate it
 * shows. The constructor reads the variables once per process, and a missing required one leaves
 * the server unavailable. showCertificate() runs the server's own command, while scratchServer()
 * turns the same values into what a scratch database needs, over the socket, so that making one
 * does not depend on the certificate shown at that moment.
 */
#include "MariaDbTlsTestServer.h"

#include "MariaDbTestServer.h"
#include "SourceTree.h"

#include <QProcess>

const MariaDbTlsTestServer &MariaDbTlsTestServer::ofThisRun()
{
    static const MariaDbTlsTestServer server;
    return server;
}

MariaDbTlsTestServer::MariaDbTlsTestServer()
    : TestServer(QStringLiteral("MariaDB with TLS"), QStringLiteral("TBLCREATE_TEST_MYTLS"))
{
    m_socket = take("TBLCREATE_TEST_MYTLS_SOCKET");
    m_hostAddress = take("TBLCREATE_TEST_MYTLS_HOST");
    m_port = take("TBLCREATE_TEST_MYTLS_PORT").toInt();
    m_user = take("TBLCREATE_TEST_MYTLS_USER");
    m_password = take("TBLCREATE_TEST_MYTLS_PASSWORD");
    m_caFile = take("TBLCREATE_TEST_MYTLS_CA");
    m_useCommand = take("TBLCREATE_TEST_MYTLS_USE");
    // Not required: a run that names no log file still has an available server.
    m_logFile = take("TBLCREATE_TEST_MYTLS_LOG", false);
}

bool MariaDbTlsTestServer::showCertificate(const QString &name, QString *error) const
{
    QProcess use;
    // Puts the command's error output into the readAll() below as well.
    use.setProcessChannelMode(QProcess::MergedChannels);
    use.start(m_useCommand, {name});
    // Not started, not finished within 30 seconds, crashed or ended with another code than 0: each
    // counts as failure.
    if (!use.waitForFinished(30000) || use.exitStatus() != QProcess::NormalExit || use.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("%1 %2: %3").arg(m_useCommand, name, QString::fromLocal8Bit(use.readAll()));
        return false;
    }
    return true;
}

// The scratch databases are made through the server's socket, without TLS.
ScratchServer MariaDbTlsTestServer::scratchServer() const
{
    const QString demo = SourceTree::demoFolder();
    ScratchServer server;
    server.unavailableReason = unavailableReason();
    server.connection.driver = QStringLiteral("QMYSQL");
    server.connection.options = QStringLiteral("UNIX_SOCKET=%1;MYSQL_OPT_CONNECT_TIMEOUT=10").arg(m_socket);
    server.connection.user = m_user;
    server.connection.password = m_password;
    server.connection.setup = QStringList{MariaDbTestServer::ansiQuotes()};
    server.createDatabase = QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4");
    server.dropDatabase = QStringLiteral("DROP DATABASE IF EXISTS %1");
    server.demoFiles = QStringList{demo + QStringLiteral("/mariadb/schema.sql"), demo + QStringLiteral("/data.sql")};
    server.tablesQuery = QStringLiteral("SELECT table_name FROM information_schema.tables "
                                        "WHERE table_schema = DATABASE() AND table_type = 'BASE TABLE'");
    server.oneStatementPerCall = true;
    return server;
}
