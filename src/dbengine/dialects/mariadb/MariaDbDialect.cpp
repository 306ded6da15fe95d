#include "MariaDbDialect.h"

#include "MariaDbKeyReader.h"

namespace {
// ER_LOCK_WAIT_TIMEOUT: the wait for a row lock (innodb_lock_wait_timeout)
// and for a table's metadata lock (lock_wait_timeout) alike.
const QString lockWaitTimeoutCode = QStringLiteral("1205");
// ER_LOCK_DEADLOCK: the transaction was rolled back. A read-only snapshot
// takes no lock of its own, so for a read it means that a Galera node let
// a change replicated from another node go first (a brute-force abort).
const QString transactionRolledBackCode = QStringLiteral("1213");
// ER_ACCESS_DENIED_ERROR, also through ODBC.
const QString accessDeniedCode = QStringLiteral("1045");

QString wholeSeconds(int milliseconds)
{
    return QString::number(qMax(1, (milliseconds + 999) / 1000));
}
} // namespace

QStringList MariaDbDialect::sessionSettings(const Session &session) const
{
    return {
        // Without ANSI_QUOTES the server reads "name" as a string, not as a name.
        QStringLiteral("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'ANSI_QUOTES')"),
        // The table's metadata lock (a drop, a read beside someone's ALTER)
        // and InnoDB's row locks wait a day by default.
        QStringLiteral("SET SESSION lock_wait_timeout = ") + wholeSeconds(session.lockTimeoutMs)
            + QStringLiteral(", innodb_lock_wait_timeout = ") + wholeSeconds(session.lockTimeoutMs),
    };
}

bool MariaDbDialect::meansLockTimeout(const DriverError &error) const
{
    return error.nativeCode == lockWaitTimeoutCode;
}

bool MariaDbDialect::meansSnapshotTakenAway(const DriverError &error) const
{
    return error.nativeCode == transactionRolledBackCode;
}

bool MariaDbDialect::meansPasswordRefused(const DriverError &error) const
{
    return error.nativeCode == accessDeniedCode;
}

// The server names no session that blocks another, but the process list
// shows a session that waits for a table's metadata lock, such as an ALTER
// TABLE behind a snapshot that read the table. It shows other users'
// sessions only to a user with the PROCESS privilege; without it the
// snapshot is let go after a pause only.
QString MariaDbDialect::othersWaitingQuery() const
{
    return QStringLiteral("SELECT EXISTS (SELECT 1 FROM information_schema.PROCESSLIST "
                          "WHERE ID <> CONNECTION_ID() AND STATE LIKE 'Waiting for table metadata lock%')");
}

std::optional<Dialect::SnapshotStart> MariaDbDialect::snapshotStart(Connection &) const
{
    return SnapshotStart{false, {QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY")}};
}

std::unique_ptr<SnapshotReader> MariaDbDialect::pageReader(Connection &connection, const QString &statement) const
{
    return MariaDbKeyReader::forPlainTableScan(connection, statement);
}
