#include "SqliteClient.h"

#include "ConnectOptions.h"
#include "DbError.h"
#include "DriverHandle.h"
#include "dialects/sqlite/SqliteDialect.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <sqlite3.h>

namespace {
// How often a long statement lets the program repaint.
const int progressIntervalMs = 50;
const int progressInstructions = 20000;

sqlite3 *handleOf(const QSqlDatabase &db)
{
    return static_cast<sqlite3 *>(DriverHandle::of(db, "sqlite3*"));
}

// Whether SQLite keeps this file's journal in a write-ahead log (bytes 18 and
// 19 of the header are 2), which readers share through its -shm file.
bool usesWriteAheadLog(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header[18] == 2 && header[19] == 2;
}

// SQLite's "attempt to write a readonly database" and its extended forms.
bool meansReadOnly(const DriverError &error)
{
    bool ok = false;
    const int code = error.nativeCode.toInt(&ok);
    return ok && (code & 0xff) == SQLITE_READONLY;
}

struct ProgressState
{
    const std::function<void()> *progress;
    QElapsedTimer sinceLast;
};

int reportProgress(void *context)
{
    auto *state = static_cast<ProgressState *>(context);
    if (state->sinceLast.elapsed() >= progressIntervalMs) {
        (*state->progress)();
        state->sinceLast.restart();
    }
    return 0; // never interrupt the statement
}

// SQLite's progress handler, installed for the life of one statement.
class ProgressHandler
{
public:
    ProgressHandler(const QSqlDatabase &db, const std::function<void()> &progress)
        : m_handle(progress ? handleOf(db) : nullptr)
        , m_state{&progress, {}}
    {
        if (!m_handle)
            return;
        m_state.sinceLast.start();
        sqlite3_progress_handler(m_handle, progressInstructions, &reportProgress, &m_state);
    }
    ~ProgressHandler()
    {
        if (m_handle)
            sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
    }
    ProgressHandler(const ProgressHandler &) = delete;
    ProgressHandler &operator=(const ProgressHandler &) = delete;

private:
    sqlite3 *m_handle;
    ProgressState m_state;
};

// The SQLite connection to a file being made, closed when it goes.
struct NewFile
{
    sqlite3 *db = nullptr;
    ~NewFile() { sqlite3_close(db); }
};
} // namespace

QString SqliteClient::qtDriver() const
{
    return QStringLiteral("QSQLITE");
}

// The database is a file of the user's: a relative path is read from the
// configuration file's folder, wherever the program was started.
QString SqliteClient::resolvedDatabase(const AliasSettings &settings, const QString &configFolder) const
{
    const QString &database = settings.database;
    return QDir::isRelativePath(database) ? QDir(configFolder).absoluteFilePath(database) : database;
}

std::unique_ptr<Dialect> SqliteClient::nativeDialect() const
{
    return std::make_unique<SqliteDialect>();
}

void SqliteClient::openWithoutLogin(QSqlDatabase &db, const AliasSettings &settings, int lockTimeoutMs)
{
    const QFileInfo file(settings.database);
    if (!file.exists())
        throw DbError(tr("database file %1 does not exist").arg(settings.database), settings.name);
    if (!file.isFile())
        throw DbError(tr("%1 is not a database file").arg(settings.database), settings.name);

    // Opened through a URI with mode=rw so that SQLite never creates a file
    // that vanished between the check above and the open.
    // mode=ro when the alias asks for a read-only database (SQLite refuses rw
    // then), and when this user may not write the file: SQLite would fall
    // back to reading without a word, and the first write would fail unexplained.
    const QString path = file.absoluteFilePath();
    m_readOnlyReason.clear();
    if (ConnectOptions::has(settings.options, QStringLiteral("QSQLITE_OPEN_READONLY")))
        m_readOnlyReason = tr("the alias opens the database file %1 read-only").arg(path);
    else if (!file.isWritable())
        m_readOnlyReason = tr("this user may not write the database file %1, so it was opened read-only").arg(path);
    QString mode = m_readOnlyReason.isEmpty() ? QStringLiteral("mode=rw") : QStringLiteral("mode=ro");
    // A reader of a write-ahead-log database creates its -shm and -wal files
    // when nobody has them open, and leaves them behind owned by itself: the
    // owner then can no longer write. While they are missing nobody writes,
    // so the reader reads the file as it is (immutable: no locks, no files),
    // at the price of not noticing a writer that comes later. When they exist
    // it uses the writer's own, read-only.
    if (!m_readOnlyReason.isEmpty() && usesWriteAheadLog(path) && !QFileInfo::exists(path + QStringLiteral("-shm")))
        mode += QStringLiteral("&immutable=1");
    QUrl uri = QUrl::fromLocalFile(path);
    uri.setQuery(mode);
    db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    db.setConnectOptions(ConnectOptions::joined(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(lockTimeoutMs), settings.options));
    if (!db.open())
        throw DbError(explained(errorOf(db.lastError())), settings.name);

    // SQLite opens lazily: read the schema now so that a file that is not a
    // database fails here, at the opening, and not at some later statement.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("PRAGMA schema_version"))) {
        const DriverError error = failureOf(probe);
        probe = QSqlQuery();
        db.close();
        throw DbError(explained(error), settings.name);
    }
}

bool SqliteClient::isAlive(QSqlDatabase &) const
{
    return true;
}

std::optional<bool> SqliteClient::inTransaction(QSqlDatabase &db) const
{
    sqlite3 *handle = handleOf(db);
    if (!handle)
        return std::nullopt;
    return sqlite3_get_autocommit(handle) == 0;
}

QString SqliteClient::explained(const DriverError &error) const
{
    if (!m_readOnlyReason.isEmpty() && meansReadOnly(error))
        return error.text + QStringLiteral(": ") + m_readOnlyReason;
    return error.text;
}

std::optional<DriverError> SqliteClient::execute(QSqlDatabase &db, const QString &statement,
                                                 const std::function<void()> &progress)
{
    const ProgressHandler handler(db, progress);
    return Client::execute(db, statement, progress);
}

// The file is made by the library itself (Qt's driver runs one statement
// at a time; a script is many).
bool SqliteClient::createDatabaseFile(const QString &path, const QByteArray &script, QString *error) const
{
    NewFile file;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &file.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr)
        != SQLITE_OK) {
        *error = tr("cannot open %1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(file.db)));
        return false;
    }
    char *message = nullptr;
    if (sqlite3_exec(file.db, script.constData(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    *error = QString::fromUtf8(message ? message : sqlite3_errmsg(file.db));
    sqlite3_free(message);
    return false;
}
