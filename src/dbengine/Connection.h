#pragma once

#include "AliasSettings.h"
#include "ServerNotices.h"
#include "ServerSession.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <functional>
#include <optional>

class ReadSnapshot;

// One open database behind one alias. The Qt connection is named after the
// alias; it is opened at the first use and kept until the engine shuts down.
// Every failure is raised as a DbError carrying the driver's own message.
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
    // is forward-only, so the driver never keeps rows that were read.
    QSqlQuery select(const QString &statement);

    // Throws when the text holds something the engine refuses before any
    // driver sees it: a character no driver passes on as it is, an empty
    // delimited identifier (SQLite), or a name longer than the server keeps
    // (it would act on the cut name instead). Opens a server connection to
    // learn its limit.
    void checkStatement(const QString &statement);

    // `sqlState`: the standard code of the failure, where the driver gives one apart.
    [[noreturn]] void raise(const QSqlError &error, const QString &statement = {}, const QString &sqlState = {}) const;

    QSqlDatabase database();

    // The read snapshot an open result holds on this connection, if any.
    // execute() ends it before it runs anything, so no write lands inside it.
    void setHeldSnapshot(ReadSnapshot *snapshot) { m_heldSnapshot = snapshot; }
    // Whether the connection is open and alive now; never opens it.
    bool isOpenNow();
    // Whether a statement is running on the connection right now (the program
    // repaints during a long one): nothing else may be sent meanwhile.
    bool isBusy() const { return m_running; }

    // The kind of server behind the open connection.
    ServerSession::Family family() const { return m_family; }

    // How long a statement waits for another session's lock: the alias's
    // lock_timeout, or 5 s on SQLite and 10 s on a server.
    int lockTimeoutMs() const;

    // While it lives, an embedded database reads its file through a memory
    // mapping, which makes repeated full passes (a count, then a far page)
    // much cheaper. The mapping is dropped again afterwards, so it costs no
    // memory once the work is done. Does nothing on servers.
    class MappedReads
    {
    public:
        explicit MappedReads(Connection &connection);
        ~MappedReads();
        MappedReads(const MappedReads &) = delete;
        MappedReads &operator=(const MappedReads &) = delete;

    private:
        Connection *m_connection = nullptr;
    };

private:
    void ensureOpen();
    void openSqlite(QSqlDatabase &db);
    void openServer(QSqlDatabase &db, const QString &database);
    struct LoginFailure
    {
        std::optional<QString> message; // none: logged in
        bool passwordWanted = false;    // the server wanted a (another) password
        bool passwordRefused = false;   // the server refused one that was given
    };
    LoginFailure tryLogin(QSqlDatabase &db, const QString &user, const QString &password);
    struct Failure
    {
        QSqlError error;
        QString sqlState;
    };
    Failure failureOf(const QSqlQuery &query) const;
    void prepareSession(QSqlDatabase &db);
    void boundOdbcSqliteWaits(QSqlDatabase &db);
    void learnServer(QSqlDatabase &db);
    void checkCharacters(const QString &statement) const;
    void checkIdentifierLengths(const QString &statement) const;
    QString explained(const QSqlError &error, const QString &sqlState) const;
    QString lockTimeoutSentence() const;
    bool isAlive(QSqlDatabase &db) const;
    QSqlDatabase prepareFor(const QString &statement);
    QSqlQuery run(const QSqlDatabase &db, const QString &statement);
    void executeOnServer(const QSqlDatabase &db, const QString &statement, const std::function<void()> &progress);

    AliasSettings m_settings;
    QString m_connectionName;
    bool m_running = false;
    // The most bytes of a name the server keeps; 0 when it keeps every name
    // whole (SQLite) or the limit is not known. Asked once per server connection.
    int m_identifierLimitBytes = 0;
    // Why an embedded database was opened read-only; empty when it is writable.
    QString m_readOnlyReason;
    ServerNotices m_notices;
    ServerSession::Family m_family = ServerSession::Family::Other;
    bool m_connectionLost = false; // a statement met a dropped connection (drivers that keep no state)
    ReadSnapshot *m_heldSnapshot = nullptr;
};
