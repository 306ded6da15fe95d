/*
 * Hands its caller a fresh MariaDbClient or MariaDbDialect on each call, whatever driver name is
 * asked.
 */
#include "MariaDbEngine.h"

#include "MariaDbClient.h"
#include "dialects/mariadb/MariaDbDialect.h"

std::unique_ptr<Client> MariaDbEngine::newClient(const QString &) const
{
    return std::make_unique<MariaDbClient>();
}

std::unique_ptr<Dialect> MariaDbEngine::newDialect() const
{
    return std::make_unique<MariaDbDialect>();
}
