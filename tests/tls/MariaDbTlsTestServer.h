#pragma once

#include "TestServer.h"

// The run's MariaDB server that speaks TLS (TBLCREATE_TEST_MYTLS_*
// variables, see scripts/mariadb-tls-test-server): the CA that signed its
// certificates, and which of them it shows.
class MariaDbTlsTestServer : public TestServer
{
public:
    static const MariaDbTlsTestServer &ofThisRun();

    QString caFile() const { return m_caFile; }
    // The server shows certificate `name` (good, otherhost, otherca) from
    // now on; false with the reason in `error` when that failed.
    bool showCertificate(const QString &name, QString *error) const;

    ScratchServer scratchServer() const override;

private:
    MariaDbTlsTestServer();

    QString m_socket;
    QString m_caFile;
    QString m_useCommand;
};
