/*
 * Makes the PostgreSQL client and dialect, a new object per call, owned by the caller.
 */
#include "PgEngine.h"

#include "PgClient.h"
#include "dialects/postgresql/PgDialect.h"

std::unique_ptr<Client> PgEngine::newClient(const QString &) const
{
    return std::make_unique<PgClient>();
}

std::unique_ptr<Dialect> PgEngine::newDialect() const
{
    return std::make_unique<PgDialect>();
}
