#pragma once

#include "NativeConnection.h"

#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// Another client of a test's database, as an administrator or another
// office would be: a connection of its own, through the database's own Qt
// driver, on a thread of its own, so that it can hold a transaction and its
// locks, or wait for someone else's, while the test goes on. Its
// transaction and its locks end with the object.
class OtherSession
{
public:
    explicit OtherSession(NativeConnection connection);
    ~OtherSession();
    OtherSession(const OtherSession &) = delete;
    OtherSession &operator=(const OtherSession &) = delete;

    // Queues statements to run one after another; returns at once. After a
    // failure the rest of the queue is dropped.
    void send(const QStringList &statements);
    // Runs statements and waits for them, running the test's event loop
    // meanwhile; false when they did not all run within `timeoutMs`.
    bool run(const QStringList &statements, int timeoutMs = 30000);
    // Waits, with the event loop running, until everything sent has run or failed.
    bool waitUntilDone(int timeoutMs);

    bool done() const;
    // The first statement that failed, with the server's message; empty when none.
    QString failure() const;
    // The first column of the first row of the last statement that gave rows.
    QString lastValue() const;

private:
    void work();
    bool runOne(class QSqlDatabase &db, const QString &statement);

    NativeConnection m_connection;
    QString m_connectionName;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QString> m_queue;
    bool m_running = false; // a statement is on its way to the server
    bool m_stop = false;
    QString m_failure;
    QString m_lastValue;
    std::thread m_thread;
};
