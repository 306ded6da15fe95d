/*
 * Builds one PostgreSQL server description from the run's environment and hands it to scratch
 * databases as a ScratchServer. oneStatementPerCall keeps its default of false, so the demo schema
 * and rows go to the server as a single text.
 */
#include "PgTestServer.h"

const PgTestServer &PgTestServer::ofThisRun()
{
    static const PgTestServer server;
    return server;
}

PgTestServer::PgTestServer()
    : TestServer(QStringLiteral("PostgreSQL"), QStringLiteral("TBLCREATE_TEST_PG"))
{
    m_socketDirectory = take("TBLCREATE_TEST_PGHOST");
    m_hostAddress = take("TBLCREATE_TEST_PGHOSTADDR");
    // An empty or non-numeric value gives 0, which NativeConnection::open() treats as no port.
    m_port = take("TBLCREATE_TEST_PGPORT").toInt();
    m_user = take("TBLCREATE_TEST_PGUSER");
    m_password = take("TBLCREATE_TEST_PGPASSWORD");
    m_database = take("TBLCREATE_TEST_PGDATABASE");
    m_control = take("TBLCREATE_TEST_PGCTL");
    m_schemaDirectory = take("TBLCREATE_TEST_PG_SCHEMA_DIR");
    m_odbcDataSource = take("TBLCREATE_TEST_ODBC_DSN", false);
    // Without a directory the path would become "/server.log", at the root of the file system.
    if (!m_socketDirectory.isEmpty())
        m_logFile = m_socketDirectory + QStringLiteral("/server.log");
}

ScratchServer PgTestServer::scratchServer() const
{
    ScratchServer server;
    server.unavailableReason = unavailableReason();
    server.connection.driver = QStringLiteral("QPSQL");
    server.connection.database = m_database;
    // The client library takes a host that starts with '/' as a socket folder; the port still
    // matters there, being part of the socket's file name.
    server.connection.host = m_socketDirectory;
    server.connection.port = m_port;
    server.connection.options = QStringLiteral("connect_timeout=10");
    server.connection.user = m_user;
    server.connection.password = m_password;
    // template0 accepts an encoding that differs from the server's default one.
    server.createDatabase = QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'");
    server.dropDatabase = QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)");
    server.demoFiles = QStringList{m_schemaDirectory + QStringLiteral("/postgresql/schema.sql"),
                                   m_schemaDirectory + QStringLiteral("/data.sql")};
    server.tablesQuery = QStringLiteral("SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname = 'public'");
    return server;
}
