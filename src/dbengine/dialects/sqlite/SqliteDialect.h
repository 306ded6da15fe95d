#pragma once

#include "Dialect.h"

// SQLite, natively and through its ODBC driver: a busy timeout for other
// writers, names kept whole, a read snapshot only in WAL mode (in
// rollback-journal mode a reader's lock would keep every writer out), pages
// found by rowid for a plain table scan (outside a snapshot for as long as
// no other connection commits), the last rows of such a scan read from the
// end, and repeated passes over a file mapped into memory.
class SqliteDialect : public Dialect
{
public:
    QStringList sessionSettings(const Session &session) const override;
    int defaultLockTimeoutMs() const override;
    QString driverLockTimeoutKey() const override;
    bool meansLockTimeout(const DriverError &error) const override;

    std::optional<SnapshotStart> snapshotStart(Connection &connection) const override;
    std::unique_ptr<SnapshotReader> pageReader(Connection &connection, const QString &statement) const override;
    QString changeStampQuery() const override;
    bool readsFromTheEnd(Connection &connection, const QString &statement) const override;
    std::vector<ResultRow> lastRowsFromTheEnd(Connection &connection, const QString &statement,
                                              int count) const override;
    std::unique_ptr<ReadScope> repeatedPasses(Connection &connection) const override;

    bool namesIgnoreCase() const override;
    bool undoesTableCreation() const override;
    QString writeRightsMending(Connection &connection, const QString &problem) const override;
};
