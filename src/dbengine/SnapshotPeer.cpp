#include "SnapshotPeer.h"

#include "Connection.h"
#include "DbError.h"
#include "DriverHandle.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <cstring>
#include <libpq-fe.h>

namespace {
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

void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        std::memset(bytes.data(), 0, size_t(bytes.size()));
    bytes.clear();
}

bool run(PGconn *peer, const QString &statement)
{
    PGresult *result = PQexec(peer, statement.toUtf8().constData());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
    return ok;
}
} // namespace

std::unique_ptr<SnapshotPeer> SnapshotPeer::ask(Connection &connection, const QString &statement)
{
    auto *original = static_cast<PGconn *>(DriverHandle::of(connection.database()));
    if (!original || PQtransactionStatus(original) != PQTRANS_INTRANS)
        return nullptr;
    const QString snapshot = exportedSnapshot(connection);
    if (snapshot.isEmpty())
        return nullptr;
    // Every setting libpq used for the first connection (host, port, user,
    // database, password, SSL, ...), read here: the first connection is this
    // thread's. libpq's record is wiped of the password before it is freed.
    PQconninfoOption *options = PQconninfo(original);
    if (!options)
        return nullptr;
    Login login;
    for (PQconninfoOption *option = options; option->keyword; ++option) {
        if (option->val && *option->val) {
            login.keys.emplace_back(option->keyword);
            login.values.emplace_back(option->val);
        }
        if (option->val && std::strcmp(option->keyword, "password") == 0)
            std::memset(option->val, 0, std::strlen(option->val));
    }
    PQconninfoFree(options);
    std::unique_ptr<SnapshotPeer> peer(new SnapshotPeer(std::move(login), snapshot, statement, connection.alias()));
    peer->m_thread = std::thread([raw = peer.get()] { raw->work(); });
    return peer;
}

SnapshotPeer::SnapshotPeer(Login login, QString snapshot, QString statement, QString alias)
    : m_login(std::move(login))
    , m_snapshot(std::move(snapshot))
    , m_statement(std::move(statement))
    , m_alias(std::move(alias))
{
}

SnapshotPeer::~SnapshotPeer()
{
    if (m_thread.joinable()) {
        {
            const std::lock_guard<std::mutex> lock(m_asking);
            m_stopped = true;
            char error[256];
            if (m_cancel)
                PQcancel(m_cancel, error, int(sizeof error));
        }
        m_thread.join();
    }
    for (QByteArray &value : m_login.values)
        wipe(value);
}

// On the peer's thread: connect, take up the snapshot, ask, and close (the
// transaction ends with the connection; it wrote nothing).
void SnapshotPeer::work()
{
    std::vector<const char *> keys;
    std::vector<const char *> values;
    for (size_t i = 0; i < m_login.keys.size(); ++i) {
        keys.push_back(m_login.keys[i].constData());
        values.push_back(m_login.values[i].constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn *peer = PQconnectdbParams(keys.data(), values.data(), 0);
    for (QByteArray &value : m_login.values)
        wipe(value);
    m_joined = PQstatus(peer) == CONNECTION_OK
        && run(peer, QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"))
        && run(peer, QStringLiteral("SET TRANSACTION SNAPSHOT '") + m_snapshot + QLatin1Char('\''))
        && run(peer, QStringLiteral("SET LOCAL jit = off"));
    m_joined = m_joined && send(peer); // unsent, the caller counts alone
    if (m_joined) {
        while (PGresult *result = PQgetResult(peer)) {
            take(result);
            PQclear(result);
        }
    }
    {
        const std::lock_guard<std::mutex> lock(m_asking);
        PQfreeCancel(m_cancel);
        m_cancel = nullptr;
    }
    PQfinish(peer);
}

// Sends the question unless the peer was stopped meanwhile, and from then
// on lets the destructor cancel it.
bool SnapshotPeer::send(PGconn *peer)
{
    const std::lock_guard<std::mutex> lock(m_asking);
    if (m_stopped || !PQsendQuery(peer, m_statement.toUtf8().constData()))
        return false;
    m_cancel = PQgetCancel(peer);
    return true;
}

void SnapshotPeer::take(PGresult *result)
{
    if (PQresultStatus(result) == PGRES_TUPLES_OK) {
        const int columns = PQnfields(result);
        for (int row = 0; row < PQntuples(result); ++row) {
            QStringList line;
            for (int column = 0; column < columns; ++column)
                line << QString::fromUtf8(PQgetvalue(result, row, column));
            m_rows.push_back(line);
        }
    } else {
        m_error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    }
}

std::optional<std::vector<QStringList>> SnapshotPeer::answer()
{
    if (m_thread.joinable())
        m_thread.join();
    if (!m_joined)
        return std::nullopt;
    if (!m_error.isEmpty())
        throw DbError(m_error, m_alias);
    return std::move(m_rows);
}
