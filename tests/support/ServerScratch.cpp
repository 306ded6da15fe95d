/*
 * Runs a server's control command as a child process and reads single values or columns over a
 * connection the caller has opened. The two query helpers write to `error` unconditionally on
 * failure, so it must not be null there, while control() accepts null.
 */
#include "ServerScratch.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

bool ServerScratch::control(const QString &command, const QString &action, QString *error)
{
    QProcess process;
    // Puts the command's error output into the text that readAll() returns for the message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command, {action});
    // Blocks for up to 90 seconds. A command that cannot be started also gives false here, and is
    // reported as "no answer".
    const bool finished = process.waitForFinished(90000);
    const bool ok = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok && error)
        *error = QStringLiteral("'%1 %2' failed: %3")
                     .arg(command, action,
                          finished ? QString::fromLocal8Bit(process.readAll()).trimmed() : QStringLiteral("no answer"));
    if (!finished)
        process.kill();
    return ok;
}

qint64 ServerScratch::firstValue(QSqlDatabase &db, const QString &queryText, QString *error)
{
    QSqlQuery query(db);
    // A query that runs but gives no row also ends in -1.
    if (query.exec(queryText) && query.next())
        return query.value(0).toLongLong();
    *error = query.lastError().text();
    return -1;
}

QStringList ServerScratch::sortedColumn(QSqlDatabase &db, const QString &queryText, QString *error)
{
    QSqlQuery query(db);
    QStringList values;
    if (!query.exec(queryText)) {
        *error = query.lastError().text();
        return values;
    }
    while (query.next())
        values << query.value(0).toString();
    values.sort();
    return values;
}
