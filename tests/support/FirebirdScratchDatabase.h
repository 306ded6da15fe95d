#pragma once

#include "ScratchDatabase.h"

#include <QString>
#include <QTemporaryDir>

// A scratch demo database in a Firebird file of a temporary folder, made by
// the engine's Firebird client from demo/firebird/, with an engine
// configuration that defines the alias "haksa" on it (relative to the
// configuration's folder). The embedded Firebird form of ScratchDatabase.
class FirebirdScratchDatabase : public ScratchDatabase
{
public:
    FirebirdScratchDatabase();
    ~FirebirdScratchDatabase() override;

    QString folder() const { return m_folder.path(); }
    QString databasePath() const { return m_folder.filePath(QStringLiteral("haksa.fdb")); }
    QString configPath() const { return m_folder.filePath(QStringLiteral("aliases.ini")); }
    // Replaces the configuration with `iniText`.
    void writeConfig(const QString &iniText) const;

    QString name() const override { return databasePath(); }
    bool exec(const QString &statements, QString *error = nullptr) const override;
    qint64 count(const QString &query) const override;
    QStringList tables() const override;
    NativeConnection nativeConnection() const override;

private:
    QTemporaryDir m_folder;
};
