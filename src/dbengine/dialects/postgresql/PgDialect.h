#pragma once

#include "Dialect.h"

// PostgreSQL, natively and through psqlODBC: transactions (natively) or
// sessions (through ODBC) that search the user's schemas before the
// catalog, give the pages of one result in one order and wait a bounded
// time for locks, and sessions that say who they are; names cut to
// max_identifier_length bytes (so longer ones are refused before a
// statement runs); a REPEATABLE READ snapshot with
// a scrollable cursor for big results; and pg_blocking_pids to tell when
// another session waits for one of ours.
class PgDialect : public Dialect
{
public:
    QStringList sessionSettings(const Session &session) const override;
    QString transactionSettings(const Session &session) const override;
    bool meansLockTimeout(const DriverError &error) const override;
    bool meansPasswordRefused(const DriverError &error) const override;
    bool meansReadOnly(const DriverError &error) const override;
    QString identifierLimitQuery() const override;
    QString othersWaitingQuery() const override;

    std::optional<SnapshotStart> snapshotStart(Connection &connection) const override;
    std::unique_ptr<SnapshotReader> openingReader(Connection &connection, const QString &statement) const override;

    bool undoesTableCreation() const override;
    QString writeRightsMending(Connection &connection, const QString &problem) const override;
};
