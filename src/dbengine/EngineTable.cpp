#include "EngineTable.h"

#include "Client.h"
#include "DbError.h"
#include "Dialect.h"
#include "EnginePlugin.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPluginLoader>
#include <QRecursiveMutex>
#include <dlfcn.h>
#include <map>
#include <vector>

namespace {
Q_LOGGING_CATEGORY(lcEnginePlugins, "dbengine.plugins", QtWarningMsg)

const char pluginPathVariable[] = "DBENGINE_PLUGIN_PATH";

struct Engine
{
    QString module;      // the module's file name, without ".so"
    QStringList drivers; // the alias's `driver` names
    QStringList products; // what its servers call themselves to ODBC
    QString package;     // the Debian package that brings the module
};

const std::vector<Engine> &engines()
{
    static const std::vector<Engine> list = {
#include "EngineList.inc"
    };
    return list;
}

const Engine *engineOfDriver(const QString &driver)
{
    for (const Engine &engine : engines())
        if (engine.drivers.contains(driver))
            return &engine;
    return nullptr;
}

// The folder of the engine's own library, where its modules lie in engines/
// (in the build tree as where it is installed).
QString pluginFolder()
{
    if (qEnvironmentVariableIsSet(pluginPathVariable))
        return qEnvironmentVariable(pluginPathVariable);
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&engines), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath() + QStringLiteral("/" DBENGINE_PLUGIN_FOLDER_NAME);
}

// A module once asked for: its plugin object, or why there is none.
struct LoadedEngine
{
    std::unique_ptr<QPluginLoader> loader;
    EnginePlugin *plugin = nullptr;
    QString failure;
};

QRecursiveMutex &loadingLock()
{
    static QRecursiveMutex lock;
    return lock;
}

// The engine's plugin, loaded at the first call; nullptr with the reason in `failure`.
EnginePlugin *pluginOf(const Engine &engine, QString *failure)
{
    const QMutexLocker locker(&loadingLock());
    static std::map<QString, LoadedEngine> loaded;
    auto found = loaded.find(engine.module);
    if (found == loaded.end()) {
        LoadedEngine entry;
        const QString file = QDir(pluginFolder()).absoluteFilePath(engine.module + QStringLiteral(".so"));
        if (!QFileInfo(file).isFile()) {
            entry.failure = EngineTable::tr("%1 does not exist").arg(QDir::toNativeSeparators(file));
        } else {
            entry.loader = std::make_unique<QPluginLoader>(file);
            // Its symbols join the program's global lookup, so that an engine
            // may stand in front of its client library's functions for the
            // Qt and ODBC drivers loaded after it (MariaDB's names the session).
            entry.loader->setLoadHints(QLibrary::ExportExternalSymbolsHint);
            entry.plugin = qobject_cast<EnginePlugin *>(entry.loader->instance());
            if (!entry.plugin)
                entry.failure = entry.loader->errorString();
        }
        if (entry.plugin)
            qCDebug(lcEnginePlugins) << "loaded" << file;
        else
            qCDebug(lcEnginePlugins) << "not loaded:" << entry.failure;
        found = loaded.emplace(engine.module, std::move(entry)).first;
    }
    if (failure)
        *failure = found->second.failure;
    return found->second.plugin;
}

std::unique_ptr<Dialect> dialectOf(const Engine &engine)
{
    EnginePlugin *plugin = pluginOf(engine, nullptr);
    return plugin ? plugin->newDialect() : nullptr;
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

std::unique_ptr<Client> EngineTable::clientFor(const QString &driver, const QString &alias)
{
    const Engine *engine = engineOfDriver(driver);
    if (!engine)
        return nullptr;
    QString failure;
    EnginePlugin *plugin = pluginOf(*engine, &failure);
    if (!plugin)
        throw DbError(tr("the engine for the driver '%1' is not installed; the package %2 brings it (%3)")
                          .arg(driver, engine->package, failure),
                      alias);
    return plugin->newClient(driver);
}

std::unique_ptr<Dialect> EngineTable::dialectForProduct(const QString &product)
{
    for (const Engine &engine : engines())
        for (const QString &name : engine.products)
            if (product.contains(name, Qt::CaseInsensitive)) {
                if (std::unique_ptr<Dialect> dialect = dialectOf(engine))
                    return dialect;
                qCDebug(lcEnginePlugins).noquote()
                    << "the engine" << engine.module << "for" << product << "is not installed (package"
                    << engine.package << "), plain SQL is spoken";
            }
    return std::make_unique<Dialect>();
}

bool EngineTable::meansPasswordRefused(const DriverError &error)
{
    for (const Engine &engine : engines())
        if (!engine.products.isEmpty())
            if (const std::unique_ptr<Dialect> dialect = dialectOf(engine); dialect && dialect->meansPasswordRefused(error))
                return true;
    return false;
}

void EngineTable::loadServerEngines()
{
    for (const Engine &engine : engines())
        if (!engine.products.isEmpty())
            pluginOf(engine, nullptr);
}
