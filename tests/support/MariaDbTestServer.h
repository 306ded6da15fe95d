#pragma once

#include "TestServer.h"

// The throwaway MariaDB server of the test run (TBLCREATE_TEST_MY*
// variables). The demo schema comes from the source tree's demo folder.
// The test's own connections run with ANSI_QUOTES, as the engine's do.
class MariaDbTestServer : public TestServer
{
public:
    // The run's server, read from the environment once.
    static const MariaDbTestServer &ofThisRun();

    QString socket() const { return m_socket; }
    // The session setting that makes '"' quote names, as the engine sets it.
    static QString ansiQuotes();

    ScratchServer scratchServer() const override;

private:
    MariaDbTestServer();

    QString m_socket;
};
