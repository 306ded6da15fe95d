#pragma once

#include "AliasSettings.h"
#include "DriverError.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

class Client;
class Dialect;
class PeerQuery;
class QSqlDatabase;
class ReadSnapshot;

// One open database behind one alias. The Qt connection is named after the
// alias; it is opened at the first use and kept until the engine shuts down.
// How it talks to the database is its Client's (the alias's driver), what
// the server understands its Dialect's (known once it is open). Every
// failure is raised as a DbError carrying the driver's own message.
class Connection
{
    Q_DECLARE_TR_FUNCTIONS(Connection)

public:
    explicit Connection(AliasSettings settings);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    const AliasSettings &settings() const { return m_settings; }
    QString alias() const { return m_settings.name; }

    // Runs a statement that returns no rows.
    void execute(const QString &statement);

    // Runs a query and returns it positioned before its first row. The query
    // is forward-only, so the driver never keeps rows that were read. The
    // `values` go to its '?' placeholders, in order. (Qt's PostgreSQL driver
    // binds them by a named PREPARE, which a transaction pooler does not
    // keep from one statement to the next: no PostgreSQL path binds values.)
    QSqlQuery select(const QString &statement, const QVariantList &values = {});

    // Throws when the text holds something the engine refuses before any
    // driver sees it: a character no driver passes on as it is, an empty
    // delimited identifier, or a name longer than the server keeps (it would
    // act on the cut name instead). Opens the connection to learn the limit.
    void checkStatement(const QString &statement);

    [[noreturn]] void raise(const DriverError &error, const QString &statement = {}) const;
    // A failed read of `query`'s rows.
    [[noreturn]] void raiseFailureOf(const QSqlQuery &query) const;

    // What the server understands; opens the connection.
    const Dialect &dialect();

    // Whether the connection is open and alive now; never opens it.
    bool isOpenNow();
    // Whether a statement is running on the connection right now (the program
    // repaints during a long one): nothing else may be sent meanwhile.
    bool isBusy() const { return m_running; }
    // Whether the session is inside a transaction; nothing when the client cannot tell.
    std::optional<bool> inTransaction();

    // How long a statement waits for another session's lock: the alias's
    // lock_timeout, or the dialect's default.
    int lockTimeoutMs() const;

    // A transaction through the driver (the tool's scratch check, a read
    // snapshot): begun, and rolled back. Throws DbError.
    bool beginTransaction();
    void rollback();
    // Begins a transaction by `statement` (BEGIN with what it asks for), with
    // the settings the transaction carries in the same message. Throws DbError.
    void begin(const QString &statement);
    // A transaction begun or ended by a statement of the engine's own, for
    // clients that cannot tell whether one is open.
    void noteTransaction(bool open) { m_transactionOpen = open; }

    // The read snapshot an open result holds on this connection, if any.
    // execute() ends it before it runs anything, so no write lands inside it.
    void setHeldSnapshot(ReadSnapshot *snapshot) { m_heldSnapshot = snapshot; }

    // A second connection of the same login inside the snapshot named
    // `snapshot`, answering `statement`; nullptr where the client can make none.
    std::unique_ptr<PeerQuery> peerInSnapshot(const QString &snapshot, const QString &statement);

private:
    QSqlDatabase database();
    void ensureOpen();
    void logIn(QSqlDatabase &db, const QString &databaseText);
    void prepareSession(QSqlDatabase &db);
    void boundDriverWaits(QSqlDatabase &db);
    void learnIdentifierLimit(QSqlDatabase &db);
    void checkCharacters(const QString &statement) const;
    void checkIdentifierLengths(const QString &statement) const;
    void checkCharactersTheDriverPasses(const QString &statement);
    QString lockTimeoutSentence() const;
    QSqlDatabase prepareFor(const QString &statement);
    QSqlQuery run(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {});
    QSqlQuery runTogether(const QSqlDatabase &db, const QString &first, const QString &second,
                          const QString &statement);
    QString settingsToCarry(QSqlDatabase db) const;
    [[noreturn]] void failed(const DriverError &error, const QString &statement);

    AliasSettings m_settings;
    QString m_connectionName;
    std::unique_ptr<Client> m_client;
    std::unique_ptr<Dialect> m_dialect; // once open
    bool m_running = false;
    // The most bytes of a name the server keeps; 0 when it keeps every name
    // whole or the limit is not known. Asked once per server connection.
    int m_identifierLimitBytes = 0;
    ReadSnapshot *m_heldSnapshot = nullptr;
    bool m_transactionOpen = false; // by the engine's own doing
    // What every transaction carries, where the client sends it along
    // (the session then keeps none of the dialect's settings); else empty.
    QString m_transactionSettings;
};
