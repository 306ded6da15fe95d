/*
 * Each call builds a new SQLite object that the caller owns; nothing is shared.
 */
#include "SqliteEngine.h"

#include "SqliteClient.h"
#include "dialects/sqlite/SqliteDialect.h"

// The driver name is ignored, so any value gives the same client.
std::unique_ptr<Client> SqliteEngine::newClient(const QString &) const
{
    return std::make_unique<SqliteClient>();
}

std::unique_ptr<Dialect> SqliteEngine::newDialect() const
{
    return std::make_unique<SqliteDialect>();
}
