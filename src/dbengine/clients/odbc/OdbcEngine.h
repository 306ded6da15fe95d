#pragma once

#include "EnginePlugin.h"

#include <QObject>

// The ODBC engine's plugin: its client for the core. It has no dialect of its own: the server behind a data source chooses one of the other engines' (EngineTable::dialectForProduct).
class OdbcEngine : public QObject, public EnginePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID DBENGINE_ENGINE_PLUGIN_IID)
    Q_INTERFACES(EnginePlugin)

public:
    std::unique_ptr<Client> newClient(const QString &driver) const override;
    std::unique_ptr<Dialect> newDialect() const override;
};
