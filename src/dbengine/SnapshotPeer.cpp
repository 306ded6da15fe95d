#include "SnapshotPeer.h"

#include "Connection.h"
#include "DbError.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <cstring>
#include <libpq-fe.h>

namespace {
PGconn *pgconnOf(Connection &connection)
{
    const QVariant handle = connection.database().driver()->handle();
    return handle.isValid() ? *static_cast<PGconn *const *>(handle.constData()) : nullptr;
}

// The snapshot's name as the server gives it, e.g. 00000003-0000001B-1; it
// goes into a statement as a literal, so nothing else is taken.
QString exportedSnapshot(Connection &connection)
{
    QSqlQuery query = connection.select(QStringLiteral("SELECT pg_catalog.pg_export_snapshot()"));
    const QString name = query.next() ? query.value(0).toString() : QString();
    query.finish();
    static const QRegularExpression plainName(QStringLiteral("^[0-9A-Fa-f-]{1,64}$"));
    return plainName.match(name).hasMatch() ? name : QString();
}

// A connection made with every setting libpq used for `original` (host,
// port, user, database, password, SSL, ...). libpq's record is wiped of the
// password before it is freed.
PGconn *connectLike(PGconn *original)
{
    PQconninfoOption *options = PQconninfo(original);
    if (!options)
        return nullptr;
    std::vector<const char *> keys;
    std::vector<const char *> values;
    for (PQconninfoOption *option = options; option->keyword; ++option) {
        if (option->val && *option->val) {
            keys.push_back(option->keyword);
            values.push_back(option->val);
        }
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn *peer = PQconnectdbParams(keys.data(), values.data(), 0);
    for (PQconninfoOption *option = options; option->keyword; ++option) {
        if (option->val && std::strcmp(option->keyword, "password") == 0)
            std::memset(option->val, 0, std::strlen(option->val));
    }
    PQconninfoFree(options);
    if (PQstatus(peer) != CONNECTION_OK) {
        PQfinish(peer);
        return nullptr;
    }
    return peer;
}
} // namespace

std::unique_ptr<SnapshotPeer> SnapshotPeer::join(Connection &connection)
{
    PGconn *original = pgconnOf(connection);
    if (!original || PQtransactionStatus(original) != PQTRANS_INTRANS)
        return nullptr;
    const QString snapshot = exportedSnapshot(connection);
    if (snapshot.isEmpty())
        return nullptr;
    PGconn *peer = connectLike(original);
    if (!peer)
        return nullptr;
    std::unique_ptr<SnapshotPeer> joined(new SnapshotPeer(peer, connection.alias()));
    if (!joined->run(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"))
        || !joined->run(QStringLiteral("SET TRANSACTION SNAPSHOT '") + snapshot + QLatin1Char('\''))
        || !joined->run(QStringLiteral("SET LOCAL jit = off")))
        return nullptr;
    return joined;
}

SnapshotPeer::SnapshotPeer(pg_conn *peer, QString alias)
    : m_peer(peer)
    , m_alias(std::move(alias))
{
}

// Closing ends its transaction; it wrote nothing.
SnapshotPeer::~SnapshotPeer()
{
    PQfinish(m_peer);
}

bool SnapshotPeer::run(const QString &statement)
{
    PGresult *result = PQexec(m_peer, statement.toUtf8().constData());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    return ok;
}

bool SnapshotPeer::send(const QString &statement)
{
    return PQsendQuery(m_peer, statement.toUtf8().constData()) == 1;
}

std::vector<QStringList> SnapshotPeer::answer()
{
    std::vector<QStringList> rows;
    QString error;
    while (PGresult *result = PQgetResult(m_peer)) {
        if (PQresultStatus(result) == PGRES_TUPLES_OK) {
            const int columns = PQnfields(result);
            for (int row = 0; row < PQntuples(result); ++row) {
                QStringList values;
                for (int column = 0; column < columns; ++column)
                    values << QString::fromUtf8(PQgetvalue(result, row, column));
                rows.push_back(values);
            }
        } else if (error.isEmpty()) {
            error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
        }
        PQclear(result);
    }
    if (!error.isEmpty())
        throw DbError(error, m_alias);
    return rows;
}
