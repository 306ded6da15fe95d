/*
 * Defines the plugin interface's destructor out of line, anchoring its vtable.
 */
#include "EnginePlugin.h"

EnginePlugin::~EnginePlugin() = default;
