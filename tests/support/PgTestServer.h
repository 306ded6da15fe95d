#pragma once

#include "TestServer.h"

// The throwaway PostgreSQL server of the test run (TBLCREATE_TEST_PG*
// variables); the demo schema comes from TBLCREATE_TEST_PG_SCHEMA_DIR.
class PgTestServer : public TestServer
{
public:
    // The run's server, read from the environment once.
    static const PgTestServer &ofThisRun();

    QString socketDirectory() const { return m_socketDirectory; }
    QString database() const { return m_database; } // the run's own database; tests leave it alone
    QString schemaDirectory() const { return m_schemaDirectory; }

    ScratchServer scratchServer() const override;

private:
    PgTestServer();

    QString m_socketDirectory;
    QString m_database;
    QString m_schemaDirectory;
};
