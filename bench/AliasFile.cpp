#include "AliasFile.h"

#include "PgServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace AliasFile {

QString writeSqlite(const QDir &work, const QString &name, const QString &database)
{
    const QString path = work.filePath(name + QStringLiteral(".ini"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    QTextStream(&file) << "[haksa]\ndriver=sqlite\ndatabase=" << QFileInfo(database).absoluteFilePath() << "\n";
    return path;
}

QString writePostgresql(const QDir &work, const QString &name, const PgServer &server, const QString &database)
{
    const QString path = work.filePath(name + QStringLiteral(".ini"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    QTextStream(&file) << "[haksa]\ndriver=postgresql\nhost=" << server.host << "\nport=" << server.port
                       << "\nuser=" << server.user << "\ndatabase=" << database << "\n";
    return path;
}

} // namespace AliasFile
