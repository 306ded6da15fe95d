#pragma once

#include "ScratchDatabase.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>

// A scratch demo database in a temporary folder, made by the project's own
// demo maker, with an engine configuration that defines the alias "haksa"
// on it. The engine is pointed at that configuration while the object lives.
// The SQLite form of ScratchDatabase.
class TestDatabase : public ScratchDatabase
{
public:
    TestDatabase();
    ~TestDatabase() override;

    QString folder() const { return m_folder.path(); }
    QString databasePath() const { return m_folder.filePath(QStringLiteral("haksa.db")); }
    QString configPath() const { return m_folder.filePath(QStringLiteral("aliases.ini")); }

    // Replaces the configuration with `iniText` (for the alias-error cases).
    void writeConfig(const QString &iniText) const;

    QString name() const override { return databasePath(); }
    // Runs every statement, also after one failed; false with the first failure.
    bool exec(const QString &statements, QString *error = nullptr) const override;
    qint64 count(const QString &query) const override;
    QStringList tables() const override;
    NativeConnection nativeConnection() const override;

    // Runs `work` on a private connection of the test's own to the file at
    // `path`, closed right after, so the engine's connection stays the only
    // one that lives on.
    template <class Work>
    static auto withDirectConnection(const QString &path, Work work)
    {
        const QString name = QUuid::createUuid().toString();
        struct Remover
        {
            QString name;
            ~Remover() { QSqlDatabase::removeDatabase(name); }
        } remover{name};
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(busyTimeout());
        db.open();
        auto result = work(db);
        db.close();
        return result;
    }

private:
    static QString busyTimeout() { return QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"); }

    QTemporaryDir m_folder;
};
