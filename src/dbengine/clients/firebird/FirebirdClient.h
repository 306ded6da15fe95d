#pragma once

#include "Client.h"

#include <QCoreApplication>

// Firebird (and the InterBase databases it descends from) through Qt's
// QIBASE driver, with Firebird's client library under it. Without `host`
// the alias's file is opened by the embedded engine in the program's own
// process (never created by accident), which checks no password but the
// user's rights; with `host` it is a path or an alias on that server. Both
// log in as `user` (or ISC_USER), on a server with ISC_PASSWORD or the
// login prompt's password.
//
// QIBASE gives every statement a transaction that waits for a lock without
// end and reports a refused commit as a success: the statements that return
// no rows run in a transaction of the library's own on the driver's
// attachment (FirebirdTransaction), whose waits the alias's lock_timeout
// bounds and whose commit is checked.
class FirebirdClient : public Client
{
    Q_DECLARE_TR_FUNCTIONS(FirebirdClient)

public:
    QString qtDriver() const override;
    std::unique_ptr<Dialect> nativeDialect() const override;

    QString resolvedDatabase(const AliasSettings &settings, const QString &configFolder) const override;
    void prepareLogin(QSqlDatabase &db, const AliasSettings &settings, const QString &database) const override;
    QString storedPassword() const override;
    LoginAttempt logIn(QSqlDatabase &db, const AliasSettings &settings, const QString &user,
                       const QString &password) override;

    bool isAlive(QSqlDatabase &db) const override;
    qsizetype unpassableCharacterAt(QSqlDatabase &db, const QString &statement) const override;
    std::optional<DriverError> execute(QSqlDatabase &db, const QString &statement,
                                       const std::function<void()> &progress) override;
    void statementFailed(const DriverError &error) override;
    bool createDatabaseFile(const QString &path, const QByteArray &script, QString *error) const override;

private:
    int m_lockTimeoutSeconds = 0;
    bool m_lost = false;
};
