#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class Connection;
struct pg_conn;

// A second connection to the PostgreSQL server of a connection that holds a
// read snapshot, as the same user, inside that very snapshot (exported by
// the first and taken up by the second). It reads beside the first, so a
// pass over a large table can be split between two server processes, as
// the server's own parallel scans do, and still sees exactly the rows the
// result shows.
//
// The login repeats the first connection's, from libpq's own record of it:
// no password is asked for again, and none is copied beyond that record.
class SnapshotPeer
{
public:
    // A peer, or nullptr when none can be had (the server refuses a second
    // connection, or the snapshot cannot be shared): the caller then reads
    // alone. Call only while `connection` holds a read snapshot.
    static std::unique_ptr<SnapshotPeer> join(Connection &connection);
    ~SnapshotPeer();
    SnapshotPeer(const SnapshotPeer &) = delete;
    SnapshotPeer &operator=(const SnapshotPeer &) = delete;

    // Sends a query without waiting for its answer; false when it could not be sent.
    bool send(const QString &statement);
    // The rows of the answer to the query sent, each value as text; throws
    // DbError with the server's message.
    std::vector<QStringList> answer();

private:
    SnapshotPeer(pg_conn *peer, QString alias);
    bool run(const QString &statement);

    pg_conn *m_peer;
    QString m_alias;
};
