#include "FirebirdTransaction.h"

#include "FirebirdStatus.h"

namespace {
// SQL dialect 3: double quotes delimit names, as in every statement the engine sends.
const unsigned short sqlDialect = 3;
} // namespace

QByteArray FirebirdTransaction::writingParameters(int lockTimeoutSeconds)
{
    QByteArray parameters;
    parameters.append(char(isc_tpb_version3));
    parameters.append(char(isc_tpb_write));
    parameters.append(char(isc_tpb_read_committed));
    parameters.append(char(isc_tpb_rec_version));
    parameters.append(char(isc_tpb_wait));
    parameters.append(char(isc_tpb_lock_timeout));
    parameters.append(char(4));
    const quint32 seconds = quint32(qMax(1, lockTimeoutSeconds));
    for (int byte = 0; byte < 4; ++byte) // little-endian, as the library reads it
        parameters.append(char((seconds >> (8 * byte)) & 0xff));
    return parameters;
}

FirebirdTransaction::FirebirdTransaction(isc_db_handle database, const QByteArray &parameters)
    : m_database(database)
{
    FirebirdStatus status;
    if (isc_start_transaction(status.vector(), &m_transaction, 1, &m_database, (unsigned short)parameters.size(),
                              parameters.constData()))
        m_startFailure = status.error();
}

FirebirdTransaction::~FirebirdTransaction()
{
    rollback();
}

std::optional<DriverError> FirebirdTransaction::execute(const QByteArray &statement)
{
    FirebirdStatus status;
    if (isc_dsql_execute_immediate(status.vector(), &m_database, &m_transaction, 0, statement.constData(), sqlDialect,
                                   nullptr))
        return status.error();
    return std::nullopt;
}

// Firebird checks much of a DDL statement only at the commit (a view that
// depends on a dropped table): a refused commit is the statement's failure.
std::optional<DriverError> FirebirdTransaction::commit()
{
    FirebirdStatus status;
    if (isc_commit_transaction(status.vector(), &m_transaction)) {
        const DriverError failure = status.error();
        rollback();
        return failure;
    }
    m_transaction = 0;
    return std::nullopt;
}

void FirebirdTransaction::rollback()
{
    if (!m_transaction)
        return;
    FirebirdStatus status;
    if (isc_rollback_transaction(status.vector(), &m_transaction))
        m_transaction = 0; // the attachment is gone, and the transaction with it
}
