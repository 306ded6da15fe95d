#pragma once

class Connection;

// One unchanging state of the database while a result is read, held without
// ever blocking another client's writes: a read-only REPEATABLE READ
// transaction on PostgreSQL, a read transaction on an SQLite file in WAL
// mode (see Dialect::snapshotStart). Where a held read would block writers
// (SQLite's rollback journal), or the client cannot tell whether a
// transaction is open already, none is held and every read sees the database
// as it is then.
//
// The connection's execute() ends a held snapshot before it runs anything,
// so a write never lands inside it; a result whose snapshot ended reads as
// if it never had one.
// A second result opened on the same connection while one is held holds
// none of its own and reads inside the first one's.
class ReadSnapshot
{
public:
    explicit ReadSnapshot(Connection &connection);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

    bool held() const { return m_held; }
    // Whether it was held once, and ended since.
    bool ended() const { return m_began && !m_held; }

    // Ends the transaction; it stays ended. Never throws: a connection that
    // is gone has ended it already.
    void end() noexcept;

private:
    Connection &m_connection;
    bool m_throughDriver = false;
    bool m_began = false;
    bool m_held = false;
};
