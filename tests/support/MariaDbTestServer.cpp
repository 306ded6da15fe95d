/*
 * Builds one MariaDB server description for the whole run. The private constructor fills the
 * members from the environment, and scratchServer() repackages them on each call as the
 * connection, SQL patterns and demo files a scratch database is made from.
 */
#include "MariaDbTestServer.h"

#include "SourceTree.h"

const MariaDbTestServer &MariaDbTestServer::ofThisRun()
{
    // Built by the first call and then kept, so changing the environment afterwards has no effect
    // on it.
    static const MariaDbTestServer server;
    return server;
}

MariaDbTestServer::MariaDbTestServer()
    : TestServer(QStringLiteral("MariaDB"), QStringLiteral("TBLCREATE_TEST_MY"))
{
    m_socket = take("TBLCREATE_TEST_MYSOCKET");
    m_hostAddress = take("TBLCREATE_TEST_MYHOST");
    m_port = take("TBLCREATE_TEST_MYPORT").toInt();
    m_user = take("TBLCREATE_TEST_MYUSER");
    m_password = take("TBLCREATE_TEST_MYPASSWORD");
    m_control = take("TBLCREATE_TEST_MYCTL");
    m_logFile = take("TBLCREATE_TEST_MYLOG", false);
    m_odbcDataSource = take("TBLCREATE_TEST_ODBC_MARIADB_DSN", false);
}

QString MariaDbTestServer::ansiQuotes()
{
    // NULLIF turns an empty mode into NULL, which CONCAT_WS skips: '' becomes 'ANSI_QUOTES'
    // without a stray comma, and 'A,B' becomes 'A,B,ANSI_QUOTES', so modes already set survive.
    return QStringLiteral("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'ANSI_QUOTES')");
}

ScratchServer MariaDbTestServer::scratchServer() const
{
    const QString demo = SourceTree::demoFolder();
    ScratchServer server;
    server.unavailableReason = unavailableReason();
    server.connection.driver = QStringLiteral("QMYSQL");
    server.connection.options = QStringLiteral("UNIX_SOCKET=%1;MYSQL_OPT_CONNECT_TIMEOUT=10").arg(m_socket);
    server.connection.user = m_user;
    server.connection.password = m_password;
    // A session setting dies with its connection, so it belongs in the setup that each new
    // connection runs.
    server.connection.setup = QStringList{ansiQuotes()};
    server.createDatabase = QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4");
    server.dropDatabase = QStringLiteral("DROP DATABASE IF EXISTS %1");
    server.demoFiles = QStringList{demo + QStringLiteral("/mariadb/schema.sql"), demo + QStringLiteral("/data.sql")};
    server.tablesQuery = QStringLiteral("SELECT table_name FROM information_schema.tables "
                                        "WHERE table_schema = DATABASE() AND table_type = 'BASE TABLE'");
    server.oneStatementPerCall = true;
    return server;
}
