#pragma once

#include <QString>

// The run's failover and TLS servers (scripts/pg-failover-test-servers), as
// its TBLCREATE_TEST_FAILOVER_* variables describe them: a primary and its
// streaming standby with the demo database, and a server that takes its demo
// database only over TLS. Outside scripts/test the variables are missing and
// isAvailable() is false. The password stays in memory.
class FailoverServers
{
public:
    static const FailoverServers &ofThisRun();

    bool isAvailable() const { return !m_control.isEmpty(); }
    QString unavailableReason() const;

    int primaryPort() const { return m_primaryPort; }
    int standbyPort() const { return m_standbyPort; }
    int tlsPort() const { return m_tlsPort; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    QString database() const { return m_database; }
    QString tlsDatabase() const { return m_tlsDatabase; }
    // The CA of the run (ca.crt) and the other one (other-ca.crt).
    QString caFile(const QString &name) const;

    // Runs the servers' control command, e.g. ("standby", "promote") or
    // ("tls", "certificate other-host"), and waits for it; false with the
    // reason in `error` when it failed.
    bool control(const QString &server, const QString &action, QString *error) const;

private:
    FailoverServers();

    int m_primaryPort = -1;
    int m_standbyPort = -1;
    int m_tlsPort = -1;
    QString m_user;
    QString m_password;
    QString m_database;
    QString m_tlsDatabase;
    QString m_caDirectory;
    QString m_control;
};
