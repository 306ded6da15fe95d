#include "NativeConnection.h"

#include "EngineTable.h"

#include <QSqlError>
#include <QSqlQuery>

NativeConnection NativeConnection::to(const QString &otherDatabase) const
{
    NativeConnection other = *this;
    other.database = otherDatabase;
    return other;
}

bool NativeConnection::open(const QString &connectionName, QString *error) const
{
    // In the program the engine's modules come before Qt's drivers, and the
    // MariaDB engine stands in front of its client library's connect (the
    // session's name, the server's certificate check). A driver a test loads
    // first would bind that call to the library for the whole process.
    EngineTable::loadServerEngines();
    QSqlDatabase db = QSqlDatabase::addDatabase(driver, connectionName);
    db.setDatabaseName(database);
    db.setHostName(host);
    if (port > 0)
        db.setPort(port);
    db.setConnectOptions(options);
    if (!db.open(user, password)) {
        *error = db.lastError().text();
        return false;
    }
    QSqlQuery query(db);
    for (const QString &statement : setup) {
        if (!query.exec(statement)) {
            *error = statement + QStringLiteral(": ") + query.lastError().text();
            query.clear();
            db.close();
            return false;
        }
    }
    return true;
}
