#pragma once

#include "Dialect.h"

// MariaDB and MySQL, natively and through MariaDB's ODBC driver: sessions
// that read a name in double quotes as a name (ANSI_QUOTES) and wait a
// bounded time for a table's metadata lock and for InnoDB's row locks; a
// consistent snapshot for big results, read-only, which never blocks a
// writer's rows; pages of a plain InnoDB table scan found by the primary
// key (MariaDbKeyReader). The server refuses a name longer than it keeps.
class MariaDbDialect : public Dialect
{
public:
    QStringList sessionSettings(const Session &session) const override;
    bool meansLockTimeout(const DriverError &error) const override;
    bool meansSnapshotTakenAway(const DriverError &error) const override;
    bool meansPasswordRefused(const DriverError &error) const override;
    QString othersWaitingQuery() const override;

    std::optional<SnapshotStart> snapshotStart(Connection &connection) const override;
    std::unique_ptr<SnapshotReader> pageReader(Connection &connection, const QString &statement) const override;
};
