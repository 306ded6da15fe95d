#pragma once

#include <QString>
#include <QStringList>

// The throwaway PostgreSQL server that scripts/test starts for a test run, as
// its TBLCREATE_TEST_PG* variables describe it. Outside scripts/test the
// variables are missing and isAvailable() is false; tests then skip.
//
// The password is kept in memory only: it is handed to Qt's driver for the
// test's own connections and never written anywhere.
class PgTestServer
{
public:
    static PgTestServer fromEnvironment();

    bool isAvailable() const { return m_missing.isEmpty(); }
    // Why the server cannot be used, naming the missing variables; empty when available.
    QString unavailableReason() const;

    QString socketDirectory() const { return m_socketDirectory; }
    QString hostAddress() const { return m_hostAddress; }
    int port() const { return m_port; }
    QString user() const { return m_user; }
    QString password() const { return m_password; }
    QString database() const { return m_database; } // the run's own database; tests leave it alone
    QString schemaDirectory() const { return m_schemaDirectory; }
    QString odbcDataSource() const { return m_odbcDataSource; } // empty when the run has none

    // Runs the server's control command (stop, start or restart) and waits
    // for it; false with the reason in `error` when it failed.
    bool control(const QString &action, QString *error = nullptr) const;

private:
    QStringList m_missing;
    QString m_socketDirectory;
    QString m_hostAddress;
    int m_port = -1;
    QString m_user;
    QString m_password;
    QString m_database;
    QString m_control;
    QString m_schemaDirectory;
    QString m_odbcDataSource;
};

// A database of its own on the test server, made for one test from the demo
// schema and rows (demo/postgresql/schema.sql, demo/data.sql) and dropped
// again when the object goes, even while clients are still connected to it.
class PgScratchDatabase
{
public:
    explicit PgScratchDatabase(const PgTestServer &server);
    ~PgScratchDatabase();
    PgScratchDatabase(const PgScratchDatabase &) = delete;
    PgScratchDatabase &operator=(const PgScratchDatabase &) = delete;

    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    QString name() const { return m_name; }

    // Runs statements (one text, ';' between them) on a connection of the
    // test's own, outside the engine under test.
    bool exec(const QString &statements, QString *error = nullptr) const;
    // The first column of the first row of a query, -1 when it fails.
    qint64 count(const QString &query) const;
    // Whether a table of exactly this name (case kept) is in the public schema.
    bool tableExists(const QString &name) const;
    // The tables of the public schema, sorted.
    QStringList tables() const;

private:
    PgTestServer m_server;
    QString m_name;
    bool m_created = false;
    bool m_valid = false;
    QString m_error;
};
