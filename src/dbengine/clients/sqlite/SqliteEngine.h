#pragma once

#include "EnginePlugin.h"

#include <QObject>

// The SQLite engine's plugin: its client and dialect for the core.
class SqliteEngine : public QObject, public EnginePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID DBENGINE_ENGINE_PLUGIN_IID)
    Q_INTERFACES(EnginePlugin)

public:
    std::unique_ptr<Client> newClient(const QString &driver) const override;
    std::unique_ptr<Dialect> newDialect() const override;
};
