#include "ServerSession.h"

#include "DriverHandle.h"
#include "OdbcServerInfo.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

namespace {
// MariaDB/MySQL client error numbers: the server has gone away, the
// connection was lost during a query, the same with a reason given.
const QStringList lostConnectionCodes = {QStringLiteral("2006"), QStringLiteral("2013"), QStringLiteral("2055")};
// ER_ACCESS_DENIED_ERROR
const QString accessDeniedCode = QStringLiteral("1045");
// ER_LOCK_WAIT_TIMEOUT: the wait for a row lock (innodb_lock_wait_timeout)
// and for a table's metadata lock (lock_wait_timeout) alike.
const QString lockWaitTimeoutCode = QStringLiteral("1205");
// lock_not_available: what lock_timeout cancels a statement with.
const QString lockNotAvailableState = QStringLiteral("55P03");
// SQLITE_BUSY, the primary code of its extended forms.
const int sqliteBusyCode = 5;

QString literal(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString wholeSeconds(int milliseconds)
{
    return QString::number(qMax(1, (milliseconds + 999) / 1000));
}

ServerSession::Family familyOfProduct(const QString &dbmsName)
{
    if (dbmsName.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
        return ServerSession::Family::PostgreSQL;
    if (dbmsName.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive)
        || dbmsName.contains(QLatin1String("MySQL"), Qt::CaseInsensitive))
        return ServerSession::Family::MariaDB;
    if (dbmsName.contains(QLatin1String("SQLite"), Qt::CaseInsensitive))
        return ServerSession::Family::SQLite;
    return ServerSession::Family::Other;
}
} // namespace

ServerSession::Family ServerSession::familyOf(const QSqlDatabase &db)
{
    const QString driver = db.driverName();
    if (driver == QLatin1String("QSQLITE"))
        return Family::SQLite;
    if (driver == QLatin1String("QPSQL"))
        return Family::PostgreSQL;
    if (driver == QLatin1String("QMYSQL"))
        return Family::MariaDB;
    if (driver != QLatin1String("QODBC") || !db.driver())
        return Family::Other;
    void *handle = DriverHandle::of(db);
    return handle ? familyOfProduct(OdbcServerInfo::dbmsName(handle)) : Family::Other;
}

QStringList ServerSession::settingsFor(Family family, const Options &options)
{
    switch (family) {
    case Family::PostgreSQL:
        // Pages are read by separate LIMIT/OFFSET queries; a scan that starts
        // where another one is (a synchronized scan) would give them in another order.
        return {
            QStringLiteral("SET synchronize_seqscans = off"),
            // PostgreSQL looks in its catalog (pg_catalog) before the search
            // path unless the path names it. CREATE TABLE "pg_class" would make
            // public.pg_class, and then INSERT INTO, SELECT and DROP TABLE
            // "pg_class" would all reach the catalog's own. With the catalog
            // last, a name means the same table in every statement: the one
            // CREATE makes in the first schema of the path.
            QStringLiteral("SELECT set_config('search_path', concat_ws(', ', (SELECT string_agg(quote_ident(name), ', ' "
                           "ORDER BY place) FROM unnest(current_schemas(false)) WITH ORDINALITY AS path(name, place) "
                           "WHERE name <> 'pg_catalog'), 'pg_catalog'), false)"),
            QStringLiteral("SET lock_timeout = ") + QString::number(options.lockTimeoutMs),
            // The user's own name for the session (PGAPPNAME, the alias's
            // options) is left as it is.
            QStringLiteral("SELECT pg_catalog.set_config('application_name', ") + literal(options.applicationName)
                + QStringLiteral(", false) WHERE pg_catalog.current_setting('application_name') OPERATOR(pg_catalog.=) ''"),
        };
    case Family::MariaDB:
        return {
            // Without ANSI_QUOTES the server reads "name" as a string, not as a name.
            QStringLiteral("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'ANSI_QUOTES')"),
            // The table's metadata lock (a drop, a read beside someone's
            // ALTER) and InnoDB's row locks wait a day by default.
            QStringLiteral("SET SESSION lock_wait_timeout = ") + wholeSeconds(options.lockTimeoutMs)
                + QStringLiteral(", innodb_lock_wait_timeout = ") + wholeSeconds(options.lockTimeoutMs),
        };
    case Family::SQLite:
        // Also through ODBC, whose SQLite driver waits 100 s by default.
        return {QStringLiteral("PRAGMA busy_timeout = ") + QString::number(options.lockTimeoutMs)};
    case Family::Other:
        break;
    }
    return {};
}

bool ServerSession::meansLockTimeout(Family family, const QSqlError &error, const QString &sqlState)
{
    switch (family) {
    case Family::PostgreSQL:
        return sqlState == lockNotAvailableState;
    case Family::MariaDB:
        return error.nativeErrorCode() == lockWaitTimeoutCode;
    case Family::SQLite: {
        bool ok = false;
        const int code = error.nativeErrorCode().toInt(&ok);
        return ok && (code & 0xff) == sqliteBusyCode;
    }
    case Family::Other:
        break;
    }
    return false;
}

QString ServerSession::othersWaitingQuery(Family family)
{
    if (family != Family::PostgreSQL)
        return {};
    // pg_locks reads the lock manager as it is, not the snapshot: a waiter
    // that came after the snapshot began is seen.
    return QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_locks WHERE NOT granted AND "
                          "pg_catalog.pg_backend_pid() OPERATOR(pg_catalog.=) ANY "
                          "(pg_catalog.pg_blocking_pids(pid)))");
}

bool ServerSession::meansLostConnection(Family family, const QSqlError &error)
{
    return family == Family::MariaDB && lostConnectionCodes.contains(error.nativeErrorCode());
}

bool ServerSession::meansPasswordRefused(Family family, const QSqlError &error)
{
    return family == Family::MariaDB && error.nativeErrorCode() == accessDeniedCode;
}
