/*
 * Builds a small INI file that describes one database connection. Each engine's function assembles
 * the key=value lines, the two server engines through serverSettings, and hands them to written,
 * which puts the section header on top and returns the path. The file is opened truncated, so the
 * same folder and name replace an earlier file.
 */
#include "AliasFile.h"

#include "MariaDbServer.h"
#include "PgServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// WORK/NAME.ini holding the alias haksa with `settings` ("key=value" lines).
QString written(const QDir &work, const QString &name, const QString &settings)
{
    const QString path = work.filePath(name + QStringLiteral(".ini"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    // The stream is a temporary, so it flushes into the file at the end of this statement, before
    // the file closes on return.
    QTextStream(&file) << "[haksa]\n" << settings;
    return path;
}

// A server's alias: the client finds the password itself.
QString serverSettings(const QString &driver, const QString &host, const QString &port, const QString &user,
                       const QString &database)
{
    return QStringLiteral("driver=") + driver + QStringLiteral("\nhost=") + host + QStringLiteral("\nport=") + port
        + QStringLiteral("\nuser=") + user + QStringLiteral("\ndatabase=") + database + QStringLiteral("\n");
}

} // namespace

namespace AliasFile {

QString writeSqlite(const QDir &work, const QString &name, const QString &database)
{
    // Made absolute against this process's current folder, so the path still holds for a reader
    // started in another one.
    return written(work, name,
                   QStringLiteral("driver=sqlite\ndatabase=") + QFileInfo(database).absoluteFilePath()
                       + QStringLiteral("\n"));
}

QString writePostgresql(const QDir &work, const QString &name, const PgServer &server, const QString &database)
{
    return written(work, name,
                   serverSettings(QStringLiteral("postgresql"), server.host, server.port, server.user, database));
}

QString writeMariaDb(const QDir &work, const QString &name, const MariaDbServer &server, const QString &database)
{
    return written(work, name,
                   serverSettings(QStringLiteral("mariadb"), server.host, server.port, server.user, database));
}

} // namespace AliasFile
