#pragma once

#include "PeerQuery.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// A second connection to the PostgreSQL server of a connection that holds a
// read snapshot, as the same user, inside that very snapshot (exported by
// the first and taken up by the second), which answers one query beside
// the first: a pass over a large table can so be split between two server
// processes, as the server's own parallel scans do, and still see exactly
// the rows the result shows.
//
// The peer connects, and asks, on a thread of its own, so the first
// connection goes on working meanwhile. Its login repeats the first
// connection's from libpq's own record of it: no password is asked for
// again, and the copy taken for the thread is wiped once connected.
class PgSnapshotPeer : public PeerQuery
{
public:
    // Starts the peer on `statement` inside the snapshot `snapshot` that the
    // libpq connection `original` (a PGconn*) exported, after the
    // transaction's `settings` (its lock timeout among them); nullptr when it holds no
    // transaction. Call on the thread that uses `original`.
    static std::unique_ptr<PgSnapshotPeer> ask(void *original, const QString &snapshot, const QStringList &settings,
                                               const QString &statement, const QString &alias);
    // Waits for the peer; one still asking is cancelled first, so a result
    // closed meanwhile does not wait for an answer nobody wants.
    ~PgSnapshotPeer() override;
    PgSnapshotPeer(const PgSnapshotPeer &) = delete;
    PgSnapshotPeer &operator=(const PgSnapshotPeer &) = delete;

    // The rows of the answer, each value as text; nothing when the peer
    // could not connect or take up the snapshot (the caller then reads
    // alone). Throws DbError with the server's message when the query failed.
    std::optional<std::vector<QStringList>> answer() override;

private:
    struct Login
    {
        std::vector<QByteArray> keys;
        std::vector<QByteArray> values;
    };
    PgSnapshotPeer(Login login, QString snapshot, QStringList settings, QString statement, QString alias);
    void work();
    bool send(struct pg_conn *peer);
    void take(struct pg_result *result);

    Login m_login;
    QString m_snapshot;
    QStringList m_settings;
    QString m_statement;
    QString m_alias;
    // Shared with the peer's thread while it runs.
    std::mutex m_asking;
    bool m_stopped = false;              // no question is to be sent any more
    struct pg_cancel *m_cancel = nullptr; // while a question is out
    // Written by the peer's thread, read after it has been joined.
    bool m_joined = false;
    std::vector<QStringList> m_rows;
    QString m_error;
    std::thread m_thread;
};
