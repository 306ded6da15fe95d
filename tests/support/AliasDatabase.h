#pragma once

#include "NativeConnection.h"
#include "ScratchDatabase.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class TestServer;

// The alias "haksa" on a fresh demo database of one kind:
//   sqlite            a scratch file (TestDatabase)
//   postgresql        a scratch database on the PostgreSQL test server, over TCP (127.0.0.1)
//   postgresql-socket the same over the server's socket
//   odbc              the same through the run's PostgreSQL ODBC data source
//   mariadb           a scratch database on the MariaDB test server, over TCP
//   odbc-mariadb      the same through the run's MariaDB ODBC data source
//   odbc-sqlite       a scratch file through the SQLite ODBC driver
//   firebird          a scratch Firebird file through the embedded engine
//   firebird-server   a scratch Firebird file on the Firebird test server, over TCP
// The alias names the test user but never a password, so the engine asks its
// login prompt for one. The engine reads this alias while the object lives.
class AliasDatabase
{
public:
    // Why this run cannot give a database of that kind (no server, no ODBC
    // data source); empty when it can.
    static QString unavailableReason(const QString &kind);

    // `options` go to the alias's options; `port`, when given, replaces the
    // server's port in the alias (e.g. a server that never answers).
    explicit AliasDatabase(const QString &kind, const QString &options = {}, int port = -1);
    ~AliasDatabase();
    AliasDatabase(const AliasDatabase &) = delete;
    AliasDatabase &operator=(const AliasDatabase &) = delete;

    // Whether the run has what the kind needs; when not, nothing was made.
    bool isAvailable() const { return m_unavailable.isEmpty(); }
    bool isValid() const;
    // Why the database or its alias is not there; empty when they are.
    QString error() const;

    QString kind() const { return m_kind; }
    // Whether the alias reaches a server that wants a password.
    bool onServer() const { return m_server != nullptr; }
    bool onMariaDb() const;
    // Whether the alias reaches its database through ODBC.
    bool throughOdbc() const { return m_kind.startsWith(QLatin1String("odbc")); }
    // The server behind the alias; null on SQLite.
    const TestServer *server() const { return m_server; }
    QString user() const;
    QString password() const;

    const ScratchDatabase &scratch() const { return *m_scratch; }
    // The scratch database's name on its server.
    QString serverDatabase() const { return m_server ? m_scratch->name() : QString(); }
    // How another client reaches the same database, through its own Qt driver.
    NativeConnection nativeConnection() const { return m_scratch->nativeConnection(); }

    QString configPath() const { return m_configPath; }
    // Adds a key to the alias (it is the last section of its file).
    void addAliasKey(const QString &key, const QString &value) const;
    // Replaces the whole configuration with `iniText`.
    void writeAliases(const QString &iniText);

    // The scratch database seen from beside the engine (see ScratchDatabase).
    bool exec(const QString &statements, QString *error = nullptr) const { return m_scratch->exec(statements, error); }
    qint64 count(const QString &query) const { return m_scratch->count(query); }
    bool tableExists(const QString &name) const { return m_scratch->tableExists(name); }
    qint64 tableCount() const { return qint64(m_scratch->tables().size()); }
    // As another client that gives up soon instead of waiting for a lock
    // (at once on SQLite); false with the error when a statement failed.
    bool execWithoutWaiting(const QString &statements, QString *error) const;

    // Runs the server's control command (stop, start or restart).
    bool controlServer(const QString &action, QString *error) const;

private:
    void makeSqliteFile(const QString &options);
    void makeFirebirdFile(const QString &options);
    QString serverSection(int port) const;

    QString m_kind;
    QString m_unavailable;
    const TestServer *m_server = nullptr;
    std::unique_ptr<ScratchDatabase> m_scratch;
    QTemporaryDir m_folder;
    QString m_configPath;
    QString m_configError;
};
