#include "PgDialect.h"

#include "Connection.h"
#include "DbError.h"
#include "PgCursorReader.h"
#include "SqlText.h"

#include <QCoreApplication>
#include <QSqlQuery>

namespace {
// lock_not_available: what lock_timeout cancels a statement with.
const QString lockNotAvailableState = QStringLiteral("55P03");
// invalid_password
const QString invalidPasswordState = QStringLiteral("28P01");
// read_only_sql_transaction: a change on a standby, or in a read-only session
const QString readOnlyTransactionState = QStringLiteral("25006");

// PostgreSQL looks in its catalog (pg_catalog) before the search path unless
// the path names it. CREATE TABLE "pg_class" would make public.pg_class, and
// then INSERT INTO, SELECT and DROP TABLE "pg_class" would all reach the
// catalog's own. With the catalog last, a name means the same table in every
// statement: the one CREATE makes in the first schema of the path.
QString searchPathWithCatalogLast()
{
    return QStringLiteral("concat_ws(', ', (SELECT string_agg(quote_ident(name), ', ' ORDER BY place) FROM "
                          "unnest(current_schemas(false)) WITH ORDINALITY AS path(name, place) "
                          "WHERE name <> 'pg_catalog'), 'pg_catalog')");
}
} // namespace

// For a client that cannot carry transactionSettings() (psqlODBC).
QStringList PgDialect::sessionSettings(const Session &session) const
{
    return {
        // Pages are read by separate LIMIT/OFFSET queries; a scan that starts
        // where another one is (a synchronized scan) would give them in another order.
        QStringLiteral("SET synchronize_seqscans = off"),
        QStringLiteral("SELECT set_config('search_path', ") + searchPathWithCatalogLast() + QStringLiteral(", false)"),
        QStringLiteral("SET lock_timeout = ") + QString::number(session.lockTimeoutMs),
        // The user's own name for the session (PGAPPNAME, the alias's
        // options) is left as it is.
        QStringLiteral("SELECT pg_catalog.set_config('application_name', ")
            + SqlText::stringLiteral(session.applicationName)
            + QStringLiteral(", false) WHERE pg_catalog.current_setting('application_name') OPERATOR(pg_catalog.=) ''"),
    };
}

// The same three for one transaction, in one statement: its scans start at
// the table's first block whatever other sessions scan (a synchronized scan
// would start where another one is, and the first page would begin in the
// middle of the table), it waits a bounded time for locks, and it finds the
// user's tables before the catalog's. The session's name comes with the
// connection (the client's fallback_application_name).
QString PgDialect::transactionSettings(const Session &session) const
{
    return QStringLiteral("SELECT pg_catalog.set_config('synchronize_seqscans', 'off', true), "
                          "pg_catalog.set_config('lock_timeout', '")
        + QString::number(session.lockTimeoutMs)
        + QStringLiteral("', true), pg_catalog.set_config('search_path', ") + searchPathWithCatalogLast()
        + QStringLiteral(", true)");
}

bool PgDialect::meansLockTimeout(const DriverError &error) const
{
    return error.sqlState == lockNotAvailableState;
}

// libpq's and the server's words at a login, in English and Korean, as
// ODBC passes them on (the server's own "password authentication failed for
// user" reads "사용자 ...의 password 인증을 실패했습니다" in Korean).
bool PgDialect::meansPasswordRefused(const DriverError &error) const
{
    return error.sqlState == invalidPasswordState
        || error.text.contains(QLatin1String("no password supplied"), Qt::CaseInsensitive)
        || error.text.contains(QLatin1String("password authentication failed"), Qt::CaseInsensitive)
        || error.text.contains(QStringLiteral("비밀번호가 필요")) || error.text.contains(QStringLiteral("암호가 필요"))
        || error.text.contains(QStringLiteral("인증을 실패"));
}

bool PgDialect::meansReadOnly(const DriverError &error) const
{
    return error.sqlState == readOnlyTransactionState;
}

QString PgDialect::identifierLimitQuery() const
{
    return QStringLiteral("SHOW max_identifier_length");
}

// pg_locks reads the lock manager as it is, not the snapshot: a waiter that
// came after the snapshot began is seen.
QString PgDialect::othersWaitingQuery() const
{
    return QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_locks WHERE NOT granted AND "
                          "pg_catalog.pg_backend_pid() OPERATOR(pg_catalog.=) ANY "
                          "(pg_catalog.pg_blocking_pids(pid)))");
}

// Begun by a statement of its own, so that the transaction's settings travel
// with its BEGIN.
std::optional<Dialect::SnapshotStart> PgDialect::snapshotStart(Connection &) const
{
    return SnapshotStart{false, {QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY")}};
}

std::unique_ptr<SnapshotReader> PgDialect::openingReader(Connection &connection, const QString &statement) const
{
    return std::make_unique<PgCursorReader>(connection, statement);
}

bool PgDialect::undoesTableCreation() const
{
    return true;
}

QString PgDialect::writeRightsMending(Connection &connection, const QString &problem) const
{
    const AliasSettings &settings = connection.settings();
    if (problem.contains(QLatin1String("read-only transaction")))
        return QCoreApplication::translate(
                   "PgDialect", "(the connection is read-only: a standby server, or default_transaction_read_only "
                                "set for the database or user; point the alias at the primary server, or turn it "
                                "off with ALTER DATABASE %1 SET default_transaction_read_only = off;)")
            .arg(settings.database);
    QString user;
    try {
        QSqlQuery query = connection.select(QStringLiteral("SELECT current_user"));
        if (query.next())
            user = query.value(0).toString();
        query.finish();
    } catch (const DbError &) {
    }
    return QStringLiteral("GRANT CREATE ON SCHEMA public TO ") + SqlText::delimitedName(user.isEmpty() ? settings.user : user)
        + QLatin1Char(';');
}
