#pragma once

#include "DriverError.h"
#include "SnapshotReader.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class Connection;

// What a server understands: the settings a new session gets so that the
// program's statements mean the same on every server, how long its names
// may be, which failures mean that another session held a lock, and how a
// big result is held in one state, paged and counted.
//
// The base class is plain standard SQL, for a server the engine knows nothing
// special of (an ODBC data source of another kind); each dialect
// (dialects/<engine>/) says what its server does otherwise. A dialect holds
// no state of a connection: it answers questions and makes readers.
class Dialect
{
public:
    virtual ~Dialect();

    // What a new session is told of the program it serves.
    struct Session
    {
        int lockTimeoutMs = 0;   // how long a statement waits for another session's lock
        QString applicationName; // how the server names the session to its administrator
    };
    // Statements to run on every new connection (and every reconnection),
    // unless the client carries transactionSettings() with every transaction
    // (Client::carriesTransactionSettings): then the session keeps none.
    virtual QStringList sessionSettings(const Session &session) const;
    // One statement that gives the transaction it runs in what the program's
    // statements need, for that transaction only (a pooler may hand the next
    // transaction to another server session); empty where only the session
    // settings can.
    virtual QString transactionSettings(const Session &session) const;

    // How long a statement waits for another session's lock unless the alias says.
    virtual int defaultLockTimeoutMs() const;
    // The key of the connection text with which this server's ODBC driver
    // bounds its own waits for a lock (in milliseconds), where no session
    // setting reaches them; empty when the session settings do.
    virtual QString driverLockTimeoutKey() const;

    // Whether a failure says that the statement gave up waiting for another session's lock.
    virtual bool meansLockTimeout(const DriverError &error) const;
    // Whether a failure says that the server rolled the session's transaction
    // back for another's change (a cluster that applies a change replicated
    // from another server): a read that met it may begin anew and read again.
    virtual bool meansSnapshotTakenAway(const DriverError &error) const;
    // Whether a failed login says that the server wanted or refused a password.
    virtual bool meansPasswordRefused(const DriverError &error) const;
    // Whether a failure says that the server (a standby) takes no change.
    virtual bool meansReadOnly(const DriverError &error) const;

    // A query answering how many bytes of a name the server keeps; empty
    // when it keeps every name whole or refuses longer ones itself.
    virtual QString identifierLimitQuery() const;
    // A query answering one row, true when another session waits for a lock
    // this session holds; empty where the server cannot tell.
    virtual QString othersWaitingQuery() const;

    // How a result is read in pages: `statement`'s rows from place `start`
    // (0 the first), at most `count` of them, and how they are counted. The
    // statement becomes a subquery, so the server itself skips to the page.
    // Plain SQL spells the page with LIMIT and OFFSET, which every server the
    // engine knows reads; a server that spells it otherwise says so here.
    virtual QString pageStatement(const QString &statement, qint64 start, int count) const;
    virtual QString countStatement(const QString &statement) const;

    // One state while the user reads: how a read snapshot that never blocks
    // another session's writes begins on `connection`; nothing when the
    // server cannot hold one so.
    struct SnapshotStart
    {
        // Through the driver's own transaction (Qt's, which ODBC needs to
        // know of), with `statements` first in it; otherwise the first of
        // `statements` begins it (with the transaction's settings in the same
        // message), the others follow, and ROLLBACK ends it.
        bool throughDriver = true;
        QStringList statements;
    };
    virtual std::optional<SnapshotStart> snapshotStart(Connection &connection) const;
    // A reader that opens a result inside its snapshot (a server cursor);
    // nullptr when the first page is read as any page. Throws DbError when the
    // statement takes none.
    virtual std::unique_ptr<SnapshotReader> openingReader(Connection &connection, const QString &statement) const;
    // A reader for the pages after the first that finds a page by its place
    // (keys whose places are known); nullptr when pages are read by their
    // offset. Inside a snapshot it holds as long as the snapshot; outside one
    // only while changeStampQuery() gives the same answer.
    virtual std::unique_ptr<SnapshotReader> pageReader(Connection &connection, const QString &statement) const;
    // A query answering one value that changes whenever another session has
    // changed the database (SQLite's data_version); empty when the server
    // cannot tell, and pages found by their place then need a snapshot.
    virtual QString changeStampQuery() const;
    // Whether the last rows of a result can be read from the end, where the
    // server walks the statement's table backwards, and reading them so.
    virtual bool readsFromTheEnd(Connection &connection, const QString &statement) const;
    virtual std::vector<ResultRow> lastRowsFromTheEnd(Connection &connection, const QString &statement,
                                                      int count) const;

    // Keeps, while it lives, what makes repeated full passes over the data
    // cheaper (SQLite maps its file into memory).
    class ReadScope
    {
    public:
        virtual ~ReadScope() = default;
    };
    virtual std::unique_ptr<ReadScope> repeatedPasses(Connection &connection) const;

    // For checking an alias: whether the server takes names without regard
    // to case, and whether a transaction's rollback undoes CREATE TABLE.
    virtual bool namesIgnoreCase() const;
    virtual bool undoesTableCreation() const;
    // The statement that lets the unquoted name `column` (of the SQL type
    // `type`) reach a column of `table` (as the statement names it), whose
    // columns are now `existing`: one whose name differs only in case is
    // renamed to the form the server folds unquoted names to (plain SQL:
    // lower case, as PostgreSQL folds them), any other is added.
    virtual QString columnMending(const QString &table, const QString &column, const QString &type,
                                  const QStringList &existing) const;
    // How to give the alias's user the right to create and drop tables,
    // after `problem`; `user` is who the server says the session is.
    virtual QString writeRightsMending(Connection &connection, const QString &problem) const;
};
