#pragma once

#include "ScratchServer.h"

#include <QString>
#include <QStringList>

// A throwaway database server that scripts/test starts for a test run, as
// its TBLCREATE_TEST_* variables describe it. Outside scripts/test the
// variables are missing and isAvailable() is false.
//
// The password is kept in memory only: it is handed to Qt's drivers for the
// test's own connections and never written anywhere.
class TestServer
{
public:
    virtual ~TestServer() = default;

    bool isAvailable() const { return m_missing.isEmpty(); }
    // Why the server cannot be used, naming the missing variables; empty when available.
    QString unavailableReason() const;

    QString hostAddress() const { return m_hostAddress; }
    int port() const { return m_port; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    QString odbcDataSource() const { return m_odbcDataSource; } // empty when the run has none
    QString logFile() const { return m_logFile; } // empty when the run does not say

    // Runs the server's control command (stop, start or restart) and waits
    // for it; false with the reason in `error` when it failed.
    bool control(const QString &action, QString *error = nullptr) const;

    // What a scratch database on this server needs to know of it.
    virtual ScratchServer scratchServer() const = 0;

protected:
    // `engine` names the server in messages, `variables` its variables' common start.
    TestServer(QString engine, QString variables);
    // The variable's value; a required one that is not set makes the server unavailable.
    QString take(const char *variable, bool required = true);

    QString m_hostAddress;
    int m_port = -1;
    QString m_user;
    QString m_password;
    QString m_control;
    QString m_odbcDataSource;
    QString m_logFile;

private:
    QString m_engine;
    QString m_variables;
    QStringList m_missing;
};
