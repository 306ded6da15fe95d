#pragma once

#include "Client.h"

// MariaDB and MySQL through Qt's QMYSQL driver, with MariaDB's client
// library under it: the password of the user's option file (~/.my.cnf), a
// login that gives up after a while, and a connection known to be lost once
// a statement has met its end. The library also names the program's
// sessions (see MariaDbProgramName.cpp) and, where the alias asks, checks
// the server's certificate (MariaDbServerCheck).
class MariaDbClient : public Client
{
public:
    QString qtDriver() const override;
    std::unique_ptr<Dialect> nativeDialect() const override;

    void prepareLogin(QSqlDatabase &db, const AliasSettings &settings, const QString &database) const override;
    QString storedPassword() const override;
    LoginAttempt logIn(QSqlDatabase &db, const AliasSettings &settings, const QString &user,
                       const QString &password) override;

    // Qt's driver keeps no state of its own: a statement that met a dropped connection said so.
    bool isAlive(QSqlDatabase &db) const override;
    std::optional<bool> inTransaction(QSqlDatabase &db) const override;
    // A Galera node's refusal comes with the server's reason from its warnings, and a sentence saying why.
    DriverError failureOf(const QSqlQuery &query) const override;
    QString explained(const DriverError &error) const override;
    void statementFailed(const DriverError &error) override;

private:
    bool m_lost = false;
};
