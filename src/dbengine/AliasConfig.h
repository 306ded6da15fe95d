#pragma once

#include "AliasSettings.h"

#include <QString>

// Resolves aliases from the engine's configuration file (INI form):
//  1. the file named by DBENGINE_CONFIG, when that variable is set;
//  2. otherwise $XDG_CONFIG_HOME/dbengine/aliases.ini (~/.config/...), when it exists;
//  3. otherwise /etc/xdg/dbengine/aliases.ini.
// The program itself has no configuration; this file belongs to the engine.
class AliasConfig
{
public:
    static QString configFilePath();

    // Tests point the engine at a file of their own; an empty path restores the default.
    static void setConfigFileOverride(const QString &path);

    // Throws DbError when the alias is not defined or names an unknown driver.
    static AliasSettings lookup(const QString &alias);

private:
    static QString userConfigFilePath();
};
