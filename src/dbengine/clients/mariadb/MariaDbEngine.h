#pragma once

#include "EnginePlugin.h"

#include <QObject>

// The MariaDB engine's plugin (the drivers mariadb and mysql): its client and dialect for the core.
class MariaDbEngine : public QObject, public EnginePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID DBENGINE_ENGINE_PLUGIN_IID)
    Q_INTERFACES(EnginePlugin)

public:
    std::unique_ptr<Client> newClient(const QString &driver) const override;
    std::unique_ptr<Dialect> newDialect() const override;
};
