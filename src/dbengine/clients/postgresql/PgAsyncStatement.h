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
};
