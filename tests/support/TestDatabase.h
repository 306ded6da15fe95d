#pragma once

#include <QString>
#include <QTemporaryDir>

// A scratch demo database in a temporary folder, made by the project's own
// demo maker, with an engine configuration that defines the alias "haksa"
// on it. The engine is pointed at that configuration while the object lives.
class TestDatabase
{
public:
    TestDatabase();
    ~TestDatabase();

    bool isValid() const { return m_valid; }
    QString folder() const { return m_folder.path(); }
    QString databasePath() const { return m_folder.filePath(QStringLiteral("haksa.db")); }
    QString configPath() const { return m_folder.filePath(QStringLiteral("aliases.ini")); }

    // Replaces the configuration with `iniText` (for the alias-error cases).
    void writeConfig(const QString &iniText) const;

    // Runs statements on the database directly, outside the engine under test.
    void exec(const QString &statements) const;
    qint64 count(const QString &query) const;
    bool tableExists(const QString &name) const;

    static QString sourceDir();

private:
    QTemporaryDir m_folder;
    bool m_valid = false;
};
