#pragma once

#include "DriverError.h"

#include <QByteArray>
#include <ibase.h>
#include <optional>

// A transaction of Firebird's own on an attachment that Qt's QIBASE driver
// opened, for what the driver cannot ask for: the transaction's parameters
// (read committed, a bounded wait for another's lock) and a commit whose
// failure is seen. Rolled back when it ends without a commit.
class FirebirdTransaction
{
public:
    // A read-write transaction that reads the latest committed rows and waits
    // for another transaction's lock at most `lockTimeoutSeconds`.
    static QByteArray writingParameters(int lockTimeoutSeconds);

    FirebirdTransaction(isc_db_handle database, const QByteArray &parameters);
    ~FirebirdTransaction();
    FirebirdTransaction(const FirebirdTransaction &) = delete;
    FirebirdTransaction &operator=(const FirebirdTransaction &) = delete;

    // Why it could not begin; nothing when it began.
    const std::optional<DriverError> &startFailure() const { return m_startFailure; }
    // Runs one statement (UTF-8, without parameters); the failure, if any.
    std::optional<DriverError> execute(const QByteArray &statement);
    // Commits; on failure the transaction is rolled back and the failure returned.
    std::optional<DriverError> commit();

private:
    void rollback();

    isc_db_handle m_database;
    isc_tr_handle m_transaction = 0;
    std::optional<DriverError> m_startFailure;
};
