#pragma once

#include "AliasSettings.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// Resolves aliases from the engine's configuration file (INI form):
//  1. the file named by DBENGINE_CONFIG, when that variable is set;
//  2. otherwise the first dbengine/aliases.ini that exists among the XDG
//     configuration folders: $XDG_CONFIG_HOME (~/.config), then each of
//     $XDG_CONFIG_DIRS (/etc/xdg);
//  3. when none exists, the user's file is named (and no alias is defined).
// The program itself has no configuration; this file belongs to the engine.
class AliasConfig
{
    Q_DECLARE_TR_FUNCTIONS(AliasConfig)

public:
    static QString configFilePath();

    // Tests point the engine at a file of their own; an empty path restores the default.
    static void setConfigFileOverride(const QString &path);

    // Where a user's own aliases go: dbengine/aliases.ini under $XDG_CONFIG_HOME.
    static QString userConfigFilePath();

    // Where the demo database goes by default: dbengine/haksa.db under $XDG_DATA_HOME.
    static QString defaultDemoDatabasePath();

    // The command that makes the demo database and its alias, for messages.
    static QString demoCommand();

    // The aliases the configuration file defines, sorted by name; empty
    // when the file does not exist. Throws DbError when it cannot be read.
    static QStringList aliasNames();

    // Throws DbError when the alias is not defined or names an unknown driver.
    static AliasSettings lookup(const QString &alias);
};
