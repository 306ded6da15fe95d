/*
 * Gives the core a new Firebird client or dialect on each call, ignoring the driver name.
 */
#include "FirebirdEngine.h"

#include "FirebirdClient.h"
#include "dialects/firebird/FirebirdDialect.h"

std::unique_ptr<Client> FirebirdEngine::newClient(const QString &) const
{
    return std::make_unique<FirebirdClient>();
}

std::unique_ptr<Dialect> FirebirdEngine::newDialect() const
{
    return std::make_unique<FirebirdDialect>();
}
