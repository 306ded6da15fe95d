#pragma once

#include <QCoreApplication>
#include <QString>

// Adds an alias to an engine configuration file the way a person would: a
// new section appended after what is there, so every existing line, comment
// and alias stays as it was (QSettings would rewrite the whole file).
class AliasSection
{
    Q_DECLARE_TR_FUNCTIONS(AliasSection)

public:
    // Appends [name] for a database file of the embedded engine (the demo's);
    // false with the reason in `error`.
    static bool appendSqlite(const QString &configFile, const QString &name, const QString &databasePath,
                             QString *error);

    // An INI value in double quotes: any character may stand in it, \ and " escaped.
    static QString quoted(const QString &value);
};
