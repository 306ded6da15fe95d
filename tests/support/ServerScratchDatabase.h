#pragma once

#include "ScratchDatabase.h"
#include "ScratchServer.h"

// A database of its own on a test server, made for one test from the demo
// schema and rows and dropped again when the object goes, even while
// clients are still connected to it. The server's description says how.
class ServerScratchDatabase : public ScratchDatabase
{
public:
    explicit ServerScratchDatabase(ScratchServer server);
    ~ServerScratchDatabase() override;

    QString name() const override { return m_name; }
    bool exec(const QString &statements, QString *error = nullptr) const override;
    qint64 count(const QString &query) const override;
    QStringList tables() const override;
    NativeConnection nativeConnection() const override { return m_server.connection.to(m_name); }

private:
    bool execOn(QSqlDatabase &db, const QString &statements, QString *error) const;
    bool runOnServer(const QString &statementPattern, QString *error) const;

    ScratchServer m_server;
    QString m_name;
    bool m_created = false;
};
