#pragma once

#include <QString>
#include <QtPlugin>
#include <memory>

class Client;
class Dialect;

// What an engine's plugin module offers the core: the client an alias's
// driver reaches, and the dialect of the engine's servers. Each engine
// (clients/<engine>/ with dialects/<engine>/) builds into one module with one
// such object, which EngineTable loads the first time an alias names one of
// the engine's drivers, as Qt loads its SQL drivers:
//
//     class PgEngine : public QObject, public EnginePlugin
//     {
//         Q_OBJECT
//         Q_PLUGIN_METADATA(IID DBENGINE_ENGINE_PLUGIN_IID)
//         Q_INTERFACES(EnginePlugin)
//     public:
//         std::unique_ptr<Client> newClient(const QString &) const override { return std::make_unique<PgClient>(); }
//         std::unique_ptr<Dialect> newDialect() const override { return std::make_unique<PgDialect>(); }
//     };
//
// Everything else an engine differs in is asked of the client or the dialect
// these make. The facts the core needs before a module is loaded (which
// drivers and ODBC products it serves, which package brings it) are its line
// in the list of plugins, written by its build file (tblcreate_engine_plugin).
class EnginePlugin
{
public:
    virtual ~EnginePlugin();

    // A new client for an alias whose `driver` is one of the engine's.
    virtual std::unique_ptr<Client> newClient(const QString &driver) const = 0;
    // The dialect of the engine's servers; nullptr when it has none of its
    // own (ODBC reaches any server, and takes that server's).
    virtual std::unique_ptr<Dialect> newDialect() const = 0;
};

// The interface's name and version: a module built for another one is not loaded.
#define DBENGINE_ENGINE_PLUGIN_IID "org.example.tblcreate.EnginePlugin/1"
Q_DECLARE_INTERFACE(EnginePlugin, DBENGINE_ENGINE_PLUGIN_IID)
