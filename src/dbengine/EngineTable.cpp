#include "EngineTable.h"

#include "Client.h"
#include "Dialect.h"
#include "clients/firebird/FirebirdClient.h"
#include "clients/mariadb/MariaDbClient.h"
#include "clients/odbc/OdbcClient.h"
#include "clients/postgresql/PgClient.h"
#include "clients/sqlite/SqliteClient.h"
#include "dialects/firebird/FirebirdDialect.h"
#include "dialects/mariadb/MariaDbDialect.h"
#include "dialects/postgresql/PgDialect.h"
#include "dialects/sqlite/SqliteDialect.h"

#include <functional>
#include <vector>

namespace {
struct Engine
{
    QStringList drivers;                                // the alias's `driver` names
    std::function<std::unique_ptr<Client>()> client;    // none: reached through ODBC only
    std::function<std::unique_ptr<Dialect>()> dialect;  // none: a client for any server
    QStringList products;                               // what its servers call themselves to ODBC
};

template <class T>
std::unique_ptr<T> make()
{
    return std::make_unique<T>();
}

const std::vector<Engine> &engines()
{
    // The embedded engine comes first (see embeddedDriver()).
    static const std::vector<Engine> table = {
        {{QStringLiteral("sqlite")}, make<SqliteClient>, make<SqliteDialect>, {QStringLiteral("SQLite")}},
        {{QStringLiteral("postgresql")}, make<PgClient>, make<PgDialect>, {QStringLiteral("PostgreSQL")}},
        {{QStringLiteral("mariadb"), QStringLiteral("mysql")}, make<MariaDbClient>, make<MariaDbDialect>,
         {QStringLiteral("MariaDB"), QStringLiteral("MySQL")}},
        {{QStringLiteral("firebird")}, make<FirebirdClient>, make<FirebirdDialect>, {QStringLiteral("Firebird")}},
        {{QStringLiteral("odbc")}, make<OdbcClient>, nullptr, {}},
    };
    return table;
}
} // namespace

QStringList EngineTable::drivers()
{
    QStringList names;
    for (const Engine &engine : engines())
        names << engine.drivers;
    return names;
}

QString EngineTable::embeddedDriver()
{
    return engines().front().drivers.front();
}

std::unique_ptr<Client> EngineTable::clientFor(const QString &driver)
{
    for (const Engine &engine : engines())
        if (engine.client && engine.drivers.contains(driver))
            return engine.client();
    return nullptr;
}

std::unique_ptr<Dialect> EngineTable::dialectForProduct(const QString &product)
{
    for (const Engine &engine : engines())
        for (const QString &name : engine.products)
            if (engine.dialect && product.contains(name, Qt::CaseInsensitive))
                return engine.dialect();
    return std::make_unique<Dialect>();
}

bool EngineTable::meansPasswordRefused(const DriverError &error)
{
    for (const Engine &engine : engines())
        if (engine.dialect && engine.dialect()->meansPasswordRefused(error))
            return true;
    return false;
}
