#include "DemoDatabase.h"

#include "Client.h"
#include "EngineTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The demo's schema for the embedded engine, in the folder named after its driver.
const QString schemaFile = EngineTable::embeddedDriver() + QStringLiteral("/schema.sql");
const QString rowsFile = QStringLiteral("data.sql");

bool isDemoFolder(const QString &folder)
{
    const QDir dir(folder);
    return dir.exists(schemaFile) && dir.exists(rowsFile);
}

bool readText(const QString &path, QByteArray *text, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = DemoDatabase::tr("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    *text = file.readAll();
    return true;
}

// Removes a half-built database and SQLite's companion files when it goes.
struct PartialDatabase
{
    QString path;
    ~PartialDatabase()
    {
        for (const char *suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
    }
};

// The demo in the embedded engine's new file, its journal in a write-ahead
// log (set outside the transaction: it is stored in the file).
bool fill(const QString &path, const QByteArray &schema, const QByteArray &rows, QString *error)
{
    const std::unique_ptr<Client> embedded = EngineTable::clientFor(EngineTable::embeddedDriver());
    QString failure;
    if (embedded->createDatabaseFile(path, "PRAGMA journal_mode = WAL;\nBEGIN;\n" + schema + "\n" + rows + "\nCOMMIT;",
                                     &failure))
        return true;
    *error = DemoDatabase::tr("loading the demo failed: %1").arg(failure);
    return false;
}

// Puts the finished file at `to`. A hard link never replaces an existing
// file, so a database that appeared meanwhile is left alone too.
bool moveIntoPlace(const QString &from, const QString &to, QString *error)
{
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    const int linkError = errno;
    if (linkError == EEXIST) {
        *error = DemoDatabase::tr("%1 already exists; it is left as it is").arg(to);
        return false;
    }
    // File systems without hard links: rename, which refuses an existing target.
    if (QFile::rename(from, to))
        return true;
    *error = DemoDatabase::tr("cannot create %1: %2").arg(to, QString::fromLocal8Bit(std::strerror(linkError)));
    return false;
}
} // namespace

QString DemoDatabase::findDemoFolder()
{
    const QString besideTool = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tblcreate/demo");
    if (isDemoFolder(besideTool))
        return QDir::cleanPath(besideTool);
    const QStringList installed = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                            QStringLiteral("tblcreate/demo"),
                                                            QStandardPaths::LocateDirectory);
    for (const QString &folder : installed)
        if (isDemoFolder(folder))
            return folder;
    return {};
}

bool DemoDatabase::create(const QString &path, const QString &demoFolder, QString *error)
{
    const QFileInfo target(path);
    if (target.exists() || target.isSymLink()) {
        *error = tr("%1 already exists; it is left as it is").arg(path);
        return false;
    }
    QByteArray schema;
    QByteArray rows;
    if (!readText(QDir(demoFolder).filePath(schemaFile), &schema, error)
        || !readText(QDir(demoFolder).filePath(rowsFile), &rows, error))
        return false;
    if (!QDir().mkpath(target.absolutePath())) {
        *error = tr("cannot create the folder %1").arg(target.absolutePath());
        return false;
    }

    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                             + QStringLiteral(".XXXXXX"));
    temporary.setAutoRemove(false);
    if (!temporary.open()) {
        *error = tr("cannot create a file in %1: %2").arg(target.absolutePath(), temporary.errorString());
        return false;
    }
    const PartialDatabase partial{temporary.fileName()};
    temporary.close();
    if (!fill(partial.path, schema, rows, error))
        return false;

    // The temporary file was private; the database gets the mode of any new file.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(QFile::encodeName(partial.path).constData(), 0666 & ~mask);
    return moveIntoPlace(partial.path, target.absoluteFilePath(), error);
}
