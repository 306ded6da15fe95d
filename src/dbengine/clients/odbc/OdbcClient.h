#pragma once

#include "Client.h"

// Any ODBC data source through Qt's QODBC driver and the unixODBC driver
// manager. Which server is behind it is asked of the driver (its DBMS name),
// and that server's dialect serves the connection. The driver manager also
// knows a connection that has died, and its diagnostics are read up to
// their end, also from drivers that give their length wrongly (MariaDB's).
class OdbcClient : public Client
{
public:
    QString qtDriver() const override;
    std::unique_ptr<Dialect> nativeDialect() const override;
    std::unique_ptr<Dialect> dialectOf(QSqlDatabase &db) const override;

    LoginAttempt logIn(QSqlDatabase &db, const AliasSettings &settings, const QString &user,
                       const QString &password) override;
    std::optional<QString> databaseWithDriverKey(const AliasSettings &settings, const QString &key,
                                                 const QString &value) const override;

    bool isAlive(QSqlDatabase &db) const override;
    qsizetype unpassableCharacterAt(QSqlDatabase &db, const QString &statement) const override;
    DriverError errorOf(const QSqlError &error) const override;
    DriverError failureOf(const QSqlQuery &query) const override;
};
