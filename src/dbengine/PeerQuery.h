#pragma once

#include <QStringList>
#include <optional>
#include <vector>

// One query answered beside a connection, by a second connection of the same
// login inside the first one's snapshot, so that a pass over a large table
// can be split between two server processes and still see exactly the rows
// a result shows. A client that can make such a peer makes one (see
// Client::peerInSnapshot); it works on a thread of its own.
class PeerQuery
{
public:
    virtual ~PeerQuery() = default;

    // The rows of the answer, each value as text; nothing when the peer
    // could not connect or take up the snapshot (the caller then asks alone).
    // Throws DbError with the server's message when the query failed.
    virtual std::optional<std::vector<QStringList>> answer() = 0;
};
