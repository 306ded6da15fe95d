#include "OdbcEngine.h"

#include "Dialect.h"
#include "EngineTable.h"
#include "OdbcClient.h"

std::unique_ptr<Client> OdbcEngine::newClient(const QString &) const
{
    // A data source's driver may be one of a server engine's (MariaDB's
    // uses its client library): that engine comes first, so that it takes
    // part in the login.
    EngineTable::loadServerEngines();
    return std::make_unique<OdbcClient>();
}

std::unique_ptr<Dialect> OdbcEngine::newDialect() const
{
    return nullptr;
}
