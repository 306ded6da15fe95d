/*
 * Reads the run's Firebird server settings once, into a static object that all callers share, and
 * hands out a ScratchServer that carries only the reason, if any, why the server is unavailable.
 */
#include "FirebirdTestServer.h"

const FirebirdTestServer &FirebirdTestServer::ofThisRun()
{
    static const FirebirdTestServer server;
    return server;
}

FirebirdTestServer::FirebirdTestServer()
    : TestServer(QStringLiteral("Firebird"), QStringLiteral("TBLCREATE_TEST_FB"))
{
    m_hostAddress = take("TBLCREATE_TEST_FBHOST");
    m_port = take("TBLCREATE_TEST_FBPORT").toInt();
    m_user = take("TBLCREATE_TEST_FBUSER");
    m_password = take("TBLCREATE_TEST_FBPASSWORD");
    m_folder = take("TBLCREATE_TEST_FBDIR");
}

ScratchServer FirebirdTestServer::scratchServer() const
{
    ScratchServer server;
    server.unavailableReason = unavailableReason();
    return server;
}
