#include "ReadSnapshot.h"

#include "Connection.h"
#include "DriverHandle.h"

#include <QSqlQuery>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {
// Runs a statement of the snapshot's own. select() and not execute(): execute()
// ends the held snapshot first.
void run(Connection &connection, const QString &statement)
{
    QSqlQuery query = connection.select(statement);
    query.finish();
}
} // namespace

ReadSnapshot::ReadSnapshot(Connection &connection)
    : m_connection(connection)
{
    if (!canHold())
        return;
    run(m_connection, m_server ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY")
                               : QStringLiteral("BEGIN DEFERRED"));
    m_held = true;
    m_connection.setHeldSnapshot(this);
}

ReadSnapshot::~ReadSnapshot()
{
    end();
}

// Only outside a transaction of someone else's (another open result's, or
// the caller's own): its end is not ours to decide.
bool ReadSnapshot::canHold()
{
    const QString &driver = m_connection.settings().driver;
    if (driver == QLatin1String("postgresql")) {
        auto *pgconn = static_cast<PGconn *>(DriverHandle::of(m_connection.database()));
        m_server = true;
        return pgconn && PQtransactionStatus(pgconn) == PQTRANS_IDLE;
    }
    if (driver != QLatin1String("sqlite"))
        return false;
    auto *db = static_cast<sqlite3 *>(DriverHandle::of(m_connection.database(), "sqlite3*"));
    if (!db || !sqlite3_get_autocommit(db))
        return false;
    // In rollback-journal mode a reader's shared lock keeps every writer out.
    QSqlQuery mode = m_connection.select(QStringLiteral("PRAGMA journal_mode"));
    const bool wal = mode.next() && mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    mode.finish();
    return wal;
}

void ReadSnapshot::end() noexcept
{
    if (!m_held)
        return;
    m_held = false;
    m_connection.setHeldSnapshot(nullptr);
    // A connection that died took its transaction along; opening it again
    // here would only ask for a password at a strange moment.
    if (!m_connection.isOpenNow())
        return;
    try {
        // Nothing was written; ROLLBACK also ends a transaction that a failed statement aborted.
        run(m_connection, QStringLiteral("ROLLBACK"));
    } catch (const std::exception &) {
        // the connection is gone, and the transaction with it
    }
}
