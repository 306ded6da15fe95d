#pragma once

#include <QString>
#include <QStringList>

// The throwaway MariaDB server that scripts/test starts for a test run, as
// its TBLCREATE_TEST_MY* variables describe it. Outside scripts/test the
// variables are missing and isAvailable() is false; tests then skip.
// The password is kept in memory only.
class MariaDbTestServer
{
public:
    static MariaDbTestServer fromEnvironment();

    bool isAvailable() const { return m_missing.isEmpty(); }
    QString unavailableReason() const;

    QString socket() const { return m_socket; }
    QString hostAddress() const { return m_hostAddress; }
    int port() const { return m_port; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    QString logFile() const { return m_logFile; }
    QString odbcDataSource() const { return m_odbcDataSource; } // empty when the run has none

    // Runs the server's control command (stop, start or restart) and waits for it.
    bool control(const QString &action, QString *error = nullptr) const;

private:
    QStringList m_missing;
    QString m_socket;
    QString m_hostAddress;
    int m_port = -1;
    QString m_user;
    QString m_password;
    QString m_control;
    QString m_logFile;
    QString m_odbcDataSource;
};

// A database of its own on the MariaDB test server, made from the demo schema
// and rows (demo/mariadb/schema.sql, demo/data.sql) and dropped when the
// object goes. Its statements run with ANSI_QUOTES, as the engine's do.
class MariaDbScratchDatabase
{
public:
    explicit MariaDbScratchDatabase(const MariaDbTestServer &server);
    ~MariaDbScratchDatabase();
    MariaDbScratchDatabase(const MariaDbScratchDatabase &) = delete;
    MariaDbScratchDatabase &operator=(const MariaDbScratchDatabase &) = delete;

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    QString name() const { return m_name; }

    // Runs statements (';' at a line's end between them) on a connection of the test's own.
    bool exec(const QString &statements, QString *error = nullptr) const;
    qint64 count(const QString &query) const;
    // The first column of every row of `query`, in its order.
    QStringList values(const QString &query) const;
    bool tableExists(const QString &name) const;
    // The base tables of the database (views left out), sorted.
    QStringList tables() const;

private:
    MariaDbTestServer m_server;
    QString m_name;
    bool m_created = false;
    bool m_valid = false;
    QString m_error;
};
