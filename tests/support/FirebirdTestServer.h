#pragma once

#include "TestServer.h"

// The throwaway Firebird server of the test run (TBLCREATE_TEST_FB*
// variables, see scripts/firebird-test-server): the test user's databases
// are files in the server's databases folder, made through the server by
// isql-fb so that the test user owns them.
class FirebirdTestServer : public TestServer
{
public:
    // The run's server, read from the environment once.
    static const FirebirdTestServer &ofThisRun();

    // The folder the server keeps the tests' databases in.
    QString databaseFolder() const { return m_folder + QStringLiteral("/databases"); }

    // Not made through ServerScratchDatabase (see FirebirdScratchDatabase).
    ScratchServer scratchServer() const override;

private:
    FirebirdTestServer();

    QString m_folder;
};
