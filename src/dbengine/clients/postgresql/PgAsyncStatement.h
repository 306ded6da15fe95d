#pragma once

#include <QString>
#include <functional>

// Runs a statement that returns no rows on the Qt driver's own PostgreSQL
// connection through libpq's asynchronous calls, so the program can repaint
// while the server works. The session is the driver's: the same settings,
// the same transaction state.
class PgAsyncStatement
{
public:
    struct Outcome
    {
        QString error;    // empty when the server accepted the statement, else its message
        QString sqlState; // the failure's standard code
    };

    // `progress` is called about every `intervalMs` while the server works.
    static Outcome execute(void *pgconn, const QString &statement, const std::function<void()> &progress,
                           int intervalMs);
    // The same after `settings` (one statement), both sent at once in one
    // pipeline that ends in one sync: one message, one transaction, and the
    // statement parsed alone, so a failure reads as it would without them.
    static Outcome executeAfter(void *pgconn, const QString &settings, const QString &statement,
                                const std::function<void()> &progress, int intervalMs);
};
