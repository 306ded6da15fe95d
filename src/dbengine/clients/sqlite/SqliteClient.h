#pragma once

#include "Client.h"

#include <QCoreApplication>

// SQLite through Qt's QSQLITE driver, with the same libsqlite3 under it: the
// database is a file, opened only when it exists (never made empty by
// accident), read-only when the alias or the file's rights say so, and a
// long statement lets the program repaint through SQLite's progress handler.
class SqliteClient : public Client
{
    Q_DECLARE_TR_FUNCTIONS(SqliteClient)

public:
    QString qtDriver() const override;
    std::unique_ptr<Dialect> nativeDialect() const override;

    QString resolvedDatabase(const AliasSettings &settings, const QString &configFolder) const override;
    bool logsIn() const override { return false; }
    void openWithoutLogin(QSqlDatabase &db, const AliasSettings &settings, int lockTimeoutMs) override;

    bool isAlive(QSqlDatabase &db) const override;
    std::optional<bool> inTransaction(QSqlDatabase &db) const override;
    QString explained(const DriverError &error) const override;
    std::optional<DriverError> execute(QSqlDatabase &db, const QString &statement,
                                       const std::function<void()> &progress) override;
    bool createDatabaseFile(const QString &path, const QByteArray &script, QString *error) const override;

private:
    // Why the database was opened read-only; empty when it is writable.
    QString m_readOnlyReason;
};
