#include "PgSnapshotPeer.h"

#include "DbError.h"

#include <QCoreApplication>
#include <cstring>
#include <libpq-fe.h>

namespace {
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        std::memset(bytes.data(), 0, size_t(bytes.size()));
    bytes.clear();
}

// One message; a failure of any of its statements ends it with that failure.
bool run(PGconn *peer, const QString &statement)
{
    PGresult *result = PQexec(peer, statement.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    PQclear(result);
    return ok;
}
// Where an alias lists several hosts, the peer must reach the very server
// that holds the snapshot, not the first of the list that answers now.
const char *serverOf(PGconn *original, const char *keyword, const char *value)
{
    const char *connected = nullptr;
    if (std::strcmp(keyword, "host") == 0)
        connected = PQhost(original);
    else if (std::strcmp(keyword, "hostaddr") == 0)
        connected = PQhostaddr(original);
    else if (std::strcmp(keyword, "port") == 0)
        connected = PQport(original);
    return connected && *connected ? connected : value;
}
} // namespace

std::unique_ptr<PgSnapshotPeer> PgSnapshotPeer::ask(void *originalConnection, const QString &snapshot,
                                                   const QStringList &settings, const QString &statement,
                                                   const QString &alias)
{
    auto *original = static_cast<PGconn *>(originalConnection);
    if (!original || PQtransactionStatus(original) != PQTRANS_INTRANS || snapshot.isEmpty())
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
            login.values.emplace_back(serverOf(original, option->keyword, option->val));
        }
        if (option->val && std::strcmp(option->keyword, "password") == 0)
            std::memset(option->val, 0, std::strlen(option->val));
    }
    PQconninfoFree(options);
    // Named as the first connection is, unless the user's PGAPPNAME names both.
    login.keys.emplace_back("fallback_application_name");
    login.values.emplace_back(QCoreApplication::applicationName().toUtf8());
    std::unique_ptr<PgSnapshotPeer> peer(new PgSnapshotPeer(std::move(login), snapshot, settings, statement, alias));
    peer->m_thread = std::thread([raw = peer.get()] { raw->work(); });
    return peer;
}

PgSnapshotPeer::PgSnapshotPeer(Login login, QString snapshot, QStringList settings, QString statement,
                               QString alias)
    : m_login(std::move(login))
    , m_snapshot(std::move(snapshot))
    , m_settings(std::move(settings))
    , m_statement(std::move(statement))
    , m_alias(std::move(alias))
{
}

PgSnapshotPeer::~PgSnapshotPeer()
{
    if (m_thread.joinable()) {
        {
            // The lock is released before the join, since work() takes it to finish and would
            // otherwise deadlock. A peer not yet sending finds m_stopped in send(); one already
            // asking has m_cancel set.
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
void PgSnapshotPeer::work()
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
    // The transaction, the snapshot and the settings in one message: the
    // settings are the transaction's own, so a pooler's server session is
    // left as the peer found it.
    QStringList joining{QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY"),
                        QStringLiteral("SET TRANSACTION SNAPSHOT '") + m_snapshot + QLatin1Char('\'')};
    joining << m_settings << QStringLiteral("SET LOCAL jit = off");
    m_joined = PQstatus(peer) == CONNECTION_OK && run(peer, joining.join(QStringLiteral("; ")));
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
bool PgSnapshotPeer::send(PGconn *peer)
{
    // Holding the lock over both test and send leaves no gap in which a stop could miss the query.
    const std::lock_guard<std::mutex> lock(m_asking);
    if (m_stopped || !PQsendQuery(peer, m_statement.toUtf8().constData()))
        return false;
    m_cancel = PQgetCancel(peer);
    return true;
}

void PgSnapshotPeer::take(PGresult *result)
{
    if (PQresultStatus(result) == PGRES_TUPLES_OK) {
        const int columns = PQnfields(result);
        for (int row = 0; row < PQntuples(result); ++row) {
            QStringList line;
            // An SQL null becomes an empty string, since PQgetvalue returns one for it.
            for (int column = 0; column < columns; ++column)
                line << QString::fromUtf8(PQgetvalue(result, row, column));
            m_rows.push_back(line);
        }
    } else {
        m_error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    }
}

std::optional<std::vector<QStringList>> PgSnapshotPeer::answer()
{
    // Joining makes the thread's writes visible here without the lock.
    if (m_thread.joinable())
        m_thread.join();
    if (!m_joined)
        return std::nullopt;
    if (!m_error.isEmpty())
        throw DbError(m_error, m_alias);
    // Moved out, not copied, so the rows can be fetched only once.
    return std::move(m_rows);
}
