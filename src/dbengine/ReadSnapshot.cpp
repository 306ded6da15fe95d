#include "ReadSnapshot.h"

#include "Connection.h"
#include "Dialect.h"

#include <QSqlQuery>

namespace {
// Runs a statement of the snapshot's own. select() and not execute(): execute()
// ends the held snapshot first.
void run(Connection &connection, const QString &statement)
{
    QSqlQuery query = connection.select(statement);
    query.finish();
}
} // namespace

// Only outside a transaction of someone else's (another open result's, or
// the caller's own): its end is not ours to decide.
ReadSnapshot::ReadSnapshot(Connection &connection)
    : m_connection(connection)
{
    const std::optional<bool> inTransaction = m_connection.inTransaction();
    if (!inTransaction || *inTransaction)
        return;
    const std::optional<Dialect::SnapshotStart> start = m_connection.dialect().snapshotStart(m_connection);
    if (!start)
        return;
    m_throughDriver = start->throughDriver;
    if (m_throughDriver && !m_connection.beginTransaction())
        return;
    try {
        // Begun by its first statement, the transaction's settings go with that one.
        for (qsizetype i = 0; i < start->statements.size(); ++i) {
            if (i == 0 && !m_throughDriver)
                m_connection.begin(start->statements[i]);
            else
                run(m_connection, start->statements[i]);
        }
    } catch (const std::exception &) {
        if (m_throughDriver)
            m_connection.rollback();
        throw;
    }
    if (!m_throughDriver)
        m_connection.noteTransaction(true);
    m_began = true;
    m_held = true;
    m_connection.setHeldSnapshot(this);
}

ReadSnapshot::~ReadSnapshot()
{
    end();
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
        // Nothing was written; a rollback also ends a transaction that a failed statement aborted.
        if (m_throughDriver) {
            m_connection.rollback();
        } else {
            m_connection.noteTransaction(false);
            run(m_connection, QStringLiteral("ROLLBACK"));
        }
    } catch (const std::exception &) {
        // the connection is gone, and the transaction with it
    }
}
