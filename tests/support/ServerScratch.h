#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;

// What the test servers' helpers share: running a server's control command,
// and reading answers on a connection of the test's own.
class ServerScratch
{
public:
    // Runs `command ACTION` (stop, start or restart) and waits for it; false
    // with the reason in `error` when it failed.
    static bool control(const QString &command, const QString &action, QString *error);

    // The first column of the first row of `query`; -1 with the reason in `error` when it fails.
    static qint64 firstValue(QSqlDatabase &db, const QString &query, QString *error);

    // The first column of every row of `query`, sorted; the reason in `error` when it fails.
    static QStringList sortedColumn(QSqlDatabase &db, const QString &query, QString *error);
};
