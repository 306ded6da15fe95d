#pragma once

#include "AliasSettings.h"
#include "DriverError.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Dialect;
class PeerQuery;
class QSqlDatabase;
class QSqlError;
class QSqlQuery;

// How the program talks to a database: one of Qt's SQL drivers, with the
// native library under it. A client opens the connection (logging in where
// the database asks for it), tells whether it is still alive, reads a
// failure's message and codes, and offers what only its library can do: a
// long statement that lets the window repaint, a peer connection inside the
// same snapshot. What the server understands is its Dialect's business.
//
// The base class holds what every Qt driver does alike; each engine's client
// (clients/<engine>/) overrides what its library does better. One client
// object serves one connection, so it may keep that connection's state.
class Client
{
public:
    virtual ~Client();

    // The name of the Qt SQL driver it uses.
    virtual QString qtDriver() const = 0;

    // The dialect the client always speaks; nullptr when only the server
    // behind the open connection can tell (ODBC).
    virtual std::unique_ptr<Dialect> nativeDialect() const = 0;
    // The dialect of the server behind the open connection `db`.
    virtual std::unique_ptr<Dialect> dialectOf(QSqlDatabase &db) const;

    // The alias's `database` as the client opens it, read from the
    // configuration file in `configFolder`: a file relative to that folder
    // made absolute, a server's database name as it is (the default). The
    // other settings tell which it is where the engine reaches both.
    virtual QString resolvedDatabase(const AliasSettings &settings, const QString &configFolder) const;

    // An embedded database opens a file instead of logging in.
    virtual bool logsIn() const { return true; }
    // Opens `db` on the alias's file; throws DbError. (Clients that do not log in.)
    virtual void openWithoutLogin(QSqlDatabase &db, const AliasSettings &settings, int lockTimeoutMs);

    // Sets `db` up for the alias's server; `database` stands for the alias's
    // database (a connection text may carry more). (Clients that log in.)
    virtual void prepareLogin(QSqlDatabase &db, const AliasSettings &settings, const QString &database) const;
    // A password the client's own configuration holds for the user, as the
    // database's own tools would find it; empty when none.
    virtual QString storedPassword() const { return {}; }
    struct LoginAttempt
    {
        std::optional<QString> failure; // none: logged in
        bool passwordWanted = false;    // the server wanted a (another) password
        bool passwordRefused = false;   // the server refused one that was given
        // No server of the alias could take a session: down, unreachable,
        // gone during the login, or read-only where the alias wants to write.
        bool noServer = false;
        bool tlsWanted = false;         // the server takes this login only over TLS, which it did not use
    };
    // One login as `user`, with `password` (empty: whatever the client library finds itself).
    virtual LoginAttempt logIn(QSqlDatabase &db, const AliasSettings &settings, const QString &user,
                               const QString &password);
    // The alias's database text made again with `key=value` added, when the
    // connection must be made again to set the driver's own limit (see
    // Dialect::driverLockTimeoutKey); nothing when the client needs none.
    virtual std::optional<QString> databaseWithDriverKey(const AliasSettings &settings, const QString &key,
                                                         const QString &value) const;

    // Whether the connection `db` still works; never opens it.
    virtual bool isAlive(QSqlDatabase &db) const = 0;
    // Where `statement` holds the first character the driver would not pass
    // on as it is (at a surrogate pair: that pair); -1 when there is none.
    virtual qsizetype unpassableCharacterAt(QSqlDatabase &db, const QString &statement) const;
    // Whether the session is inside a transaction; nothing when the client cannot tell.
    virtual std::optional<bool> inTransaction(QSqlDatabase &db) const;

    // A failure's message and codes.
    virtual DriverError errorOf(const QSqlError &error) const;
    virtual DriverError failureOf(const QSqlQuery &query) const;
    // The message as the user sees it, with what the client knows of why it
    // came (the server's notices, why the database is read-only).
    virtual QString explained(const DriverError &error) const;
    // A statement starts, or failed.
    virtual void statementStarting() {}
    virtual void statementFailed(const DriverError &error) { Q_UNUSED(error); }

    // Whether the client sends the dialect's transaction settings with every
    // transaction, so that nothing the program needs lives in the session:
    // it tells whether a transaction is open (inTransaction), `a; b` travels
    // in one message as one transaction with each result read in turn, and
    // it names the session when it connects.
    virtual bool carriesTransactionSettings() const { return false; }

    // Runs a statement that returns no rows. Where the library allows, it
    // calls `progress` now and then while the statement runs. The failure, if any.
    virtual std::optional<DriverError> execute(QSqlDatabase &db, const QString &statement,
                                               const std::function<void()> &progress);

    // The same, after `settings` (one statement), in one message and one
    // transaction; the failure as the statement alone would report it.
    // (Clients that carry transaction settings.)
    virtual std::optional<DriverError> executeAfter(QSqlDatabase &db, const QString &settings,
                                                    const QString &statement, const std::function<void()> &progress);

    // A second connection of the same login inside the snapshot named
    // `snapshot`, prepared with the session's `settings`, which answers
    // `statement`; nullptr when the client can make none.
    virtual std::unique_ptr<PeerQuery> peerInSnapshot(QSqlDatabase &db, const QString &snapshot,
                                                      const QStringList &settings, const QString &statement,
                                                      const QString &alias);

    // Makes a new database file at `path` from `script` (embedded databases
    // only); false with the reason in `error`.
    virtual bool createDatabaseFile(const QString &path, const QByteArray &script, QString *error) const;
};
