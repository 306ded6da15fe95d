/*
 * Runs queued statements on a second thread that owns the connection, while the test's thread
 * queues them and polls for the outcome. One mutex guards the queue, the flags and the results,
 * and m_wake tells the worker of new statements or of the end.
 */
#include "OtherSession.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>
#include <QVariant>

OtherSession::OtherSession(NativeConnection connection)
    : m_connection(std::move(connection))
    , m_connectionName(QStringLiteral("other-session:") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // Started last, because work() uses the other members at once.
    m_thread = std::thread([this] { work(); });
}

OtherSession::~OtherSession()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // Statements still queued are dropped, but one already running is waited for. The connection's
    // name can be removed only after this, when the worker's handle and queries are gone.
    m_thread.join();
    QSqlDatabase::removeDatabase(m_connectionName);
}

void OtherSession::send(const QStringList &statements)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.insert(m_queue.end(), statements.cbegin(), statements.cend());
    }
    m_wake.notify_all();
}

bool OtherSession::run(const QStringList &statements, int timeoutMs)
{
    send(statements);
    // The first failure is kept for the object's lifetime, so every run() after it returns false
    // too.
    return waitUntilDone(timeoutMs) && failure().isEmpty();
}

bool OtherSession::waitUntilDone(int timeoutMs)
{
    return QTest::qWaitFor([this] { return done(); }, timeoutMs);
}

bool OtherSession::done() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // The running statement has already left the queue, so an empty queue alone does not mean
    // done.
    return m_queue.empty() && !m_running;
}

QString OtherSession::failure() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_failure;
}

QString OtherSession::lastValue() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastValue;
}

// On the session's own thread: the connection is made, used and closed here,
// as Qt's SQL connections must stay on their thread.
void OtherSession::work()
{
    {
        QString error;
        const bool opened = m_connection.open(m_connectionName, &error);
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        std::unique_lock<std::mutex> lock(m_mutex);
        // The loop goes on even without a connection: statements sent later fail in turn, and this
        // first message stays.
        if (!opened) {
            m_failure = QStringLiteral("the other session could not connect: ") + error;
            m_queue.clear();
        }
        while (true) {
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_stop)
                break;
            const QString statement = m_queue.front();
            m_queue.pop_front();
            m_running = true;
            // The lock is released while the server works, so the test can still call send() or
            // done() when a statement waits for a database lock. runOne() also takes this mutex
            // itself, which would deadlock if it were held here.
            lock.unlock();
            const bool ok = runOne(db, statement);
            lock.lock();
            m_running = false;
            if (!ok)
                m_queue.clear();
        }
        lock.unlock();
        db.close(); // ends the session's transaction, and its locks with it
    }
}

bool OtherSession::runOne(QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement)) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_failure.isEmpty())
            m_failure = statement + QStringLiteral(": ") + query.lastError().text();
        return false;
    }
    if (query.isSelect() && query.next()) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_lastValue = query.value(0).toString();
    }
    return true;
}
