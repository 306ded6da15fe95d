#pragma once

#include "ScratchDatabase.h"

#include <QString>
#include <QTemporaryDir>

// A scratch demo database in a Firebird file, from demo/firebird/, with an
// engine configuration that defines the alias "haksa" on it. Embedded: a file
// of a temporary folder made by the engine's Firebird client, the alias's
// path relative to the configuration's folder. On the test server: a file in
// its databases folder made through the server by isql-fb as the test user,
// the alias naming the server and the user but no password. The Firebird
// forms of ScratchDatabase.
class FirebirdScratchDatabase : public ScratchDatabase
{
public:
    // Embedded, or on `server` when it is given.
    explicit FirebirdScratchDatabase(const class FirebirdTestServer *server = nullptr);
    ~FirebirdScratchDatabase() override;

    QString folder() const { return m_folder.path(); }
    QString databasePath() const { return m_databasePath; }
    QString configPath() const { return m_folder.filePath(QStringLiteral("aliases.ini")); }
    // Replaces the configuration with `iniText`.
    void writeConfig(const QString &iniText) const;

    QString name() const override { return databasePath(); }
    bool exec(const QString &statements, QString *error = nullptr) const override;
    qint64 count(const QString &query) const override;
    QStringList tables() const override;
    NativeConnection nativeConnection() const override;

private:
    void makeOnServer();

    const FirebirdTestServer *m_server;
    QTemporaryDir m_folder;
    QString m_databasePath;
};
