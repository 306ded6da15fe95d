#pragma once

#include "Dialect.h"

// Firebird 3 and later: names of at most 31 bytes (63 characters from
// Firebird 4 on: the server's catalog says which), pages spelled OFFSET …
// FETCH, a wait for another's lock that gives up with "lock time-out on wait
// transaction", and InterBase's words for a refused login.
//
// No result holds a transaction while the user reads: every page is a query
// of its own, in a transaction that ends with the page.
class FirebirdDialect : public Dialect
{
public:
    bool meansLockTimeout(const DriverError &error) const override;
    bool meansPasswordRefused(const DriverError &error) const override;
    QString identifierLimitQuery() const override;
    QString pageStatement(const QString &statement, qint64 start, int count) const override;
    QString columnMending(const QString &table, const QString &column, const QString &type,
                          const QStringList &existing) const override;
    QString writeRightsMending(Connection &connection, const QString &problem) const override;
};
