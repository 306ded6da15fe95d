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

QStringList ServerSession::settingsFor(Family family)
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
        };
    case Family::MariaDB:
        // Without ANSI_QUOTES the server reads "name" as a string, not as a name.
        return {QStringLiteral("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'ANSI_QUOTES')")};
    case Family::SQLite:
    case Family::Other:
        break;
    }
    return {};
}

bool ServerSession::meansLostConnection(Family family, const QSqlError &error)
{
    return family == Family::MariaDB && lostConnectionCodes.contains(error.nativeErrorCode());
}

bool ServerSession::meansPasswordRefused(Family family, const QSqlError &error)
{
    return family == Family::MariaDB && error.nativeErrorCode() == accessDeniedCode;
}
