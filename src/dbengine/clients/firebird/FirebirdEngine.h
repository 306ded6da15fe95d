#pragma once

#include "EnginePlugin.h"

#include <QObject>

// The Firebird engine's plugin (the driver firebird): its client and dialect for the core.
class FirebirdEngine : public QObject, public EnginePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID DBENGINE_ENGINE_PLUGIN_IID)
    Q_INTERFACES(EnginePlugin)

public:
    std::unique_ptr<Client> newClient(const QString &driver) const override;
    std::unique_ptr<Dialect> newDialect() const override;
};
