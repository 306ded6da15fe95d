#pragma once

#include "Client.h"
#include "PgNotices.h"

// PostgreSQL through Qt's QPSQL driver, with libpq under it. Nothing the
// program needs is left in the server session (a transaction pooler would
// hand it to another client): each transaction and each statement outside
// one carries the dialect's settings in the same message, and the session's
// name goes in the connection's startup packet. libpq alone can
// tell whether a failed login wanted a password, whether the connection is
// still alive and whether a transaction is open; its asynchronous calls let
// the window repaint during a long statement; its record of the login lets a
// second connection join a snapshot; and the server's notices, which it
// would print, become part of the error they came with.
class PgClient : public Client
{
public:
    QString qtDriver() const override;
    std::unique_ptr<Dialect> nativeDialect() const override;

    void prepareLogin(QSqlDatabase &db, const AliasSettings &settings, const QString &database) const override;
    LoginAttempt logIn(QSqlDatabase &db, const AliasSettings &settings, const QString &user,
                       const QString &password) override;

    bool isAlive(QSqlDatabase &db) const override;
    std::optional<bool> inTransaction(QSqlDatabase &db) const override;
    DriverError failureOf(const QSqlQuery &query) const override;
    QString explained(const DriverError &error) const override;
    void statementStarting() override { m_notices.clear(); }
    void statementFailed(const DriverError &error) override;
    bool carriesTransactionSettings() const override { return true; }
    std::optional<DriverError> execute(QSqlDatabase &db, const QString &statement,
                                       const std::function<void()> &progress) override;
    std::optional<DriverError> executeAfter(QSqlDatabase &db, const QString &settings, const QString &statement,
                                            const std::function<void()> &progress) override;
    std::unique_ptr<PeerQuery> peerInSnapshot(QSqlDatabase &db, const QString &snapshot, const QStringList &settings,
                                              const QString &statement, const QString &alias) override;

private:
    static bool wantsWritableServer(const AliasSettings &settings);

    PgNotices m_notices;
    bool m_wantsWritable = false; // the alias asks for a server that takes changes
    bool m_dropped = false;       // the connection is let go: the next command logs in again
};
