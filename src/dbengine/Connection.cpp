#include "Connection.h"

#include "ConnectionRegistry.h"
#include "DbError.h"
#include "OdbcStatus.h"
#include "ReadSnapshot.h"
#include "ServerLogin.h"
#include "ServerStatement.h"
#include "SqlText.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlError>
#include <QElapsedTimer>
#include <QUrl>
#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcDbEngine, "dbengine", QtWarningMsg)

namespace {
// How long SQLite waits for another writer before it reports "database is locked".
const int sqliteBusyTimeoutMs = 5000;

QString qtDriverName(const QString &driver)
{
    if (driver == QLatin1String("sqlite"))
        return QStringLiteral("QSQLITE");
    if (driver == QLatin1String("postgresql"))
        return QStringLiteral("QPSQL");
    return QStringLiteral("QODBC");
}

QString joinOptions(const QString &ours, const QString &fromAlias)
{
    if (fromAlias.isEmpty())
        return ours;
    if (ours.isEmpty())
        return fromAlias;
    return ours + QLatin1Char(';') + fromAlias;
}

QString errorText(const QSqlError &error)
{
    const QString database = error.databaseText().trimmed();
    return database.isEmpty() ? error.driverText().trimmed() : database;
}

// Overwrites a password in place before it is let go.
void wipe(QString &secret)
{
    secret.fill(QLatin1Char('\0'));
    secret.clear();
}

bool hasOption(const QString &options, const QString &key)
{
    for (const QString &option : options.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (option.section(QLatin1Char('='), 0, 0).trimmed() == key)
            return true;
    return false;
}

// Qt's ODBC driver appends ";UID=user;PWD=password" to the connection text
// as they are, so a ';' or a brace in them would end the value early (and a
// password like "a;b" would never get in). ODBC takes such a value in
// braces, with a closing brace doubled.
QString odbcAttributeValue(const QString &value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) && !value.contains(QLatin1Char('}'))
        && value.trimmed() == value)
        return value;
    QString braced = value;
    braced.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + braced + QLatin1Char('}');
}

// The connect_timeout among ';'-separated options, in seconds (libpq's default when absent).
int connectTimeoutSeconds(const QString &options)
{
    for (const QString &option : options.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (option.section(QLatin1Char('='), 0, 0).trimmed() != QLatin1String("connect_timeout"))
            continue;
        bool ok = false;
        const int seconds = option.section(QLatin1Char('='), 1).trimmed().toInt(&ok);
        if (ok && seconds > 0)
            return seconds;
    }
    return ServerLogin::defaultConnectTimeoutSeconds;
}

// ODBC drivers report only texts; psqlODBC passes libpq's on.
bool odbcWantsPassword(const QSqlError &error)
{
    const QString text = error.text();
    return text.contains(QLatin1String("no password supplied"), Qt::CaseInsensitive)
        || text.contains(QStringLiteral("비밀번호가 필요")) || text.contains(QStringLiteral("암호가 필요"));
}
} // namespace

Connection::Connection(AliasSettings settings)
    : m_settings(std::move(settings))
    , m_connectionName(QStringLiteral("dbengine:") + m_settings.name)
{
}

Connection::~Connection()
{
    if (m_heldSnapshot)
        m_heldSnapshot->end();
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase Connection::database()
{
    ensureOpen();
    return QSqlDatabase::database(m_connectionName, false);
}

void Connection::raise(const QSqlError &error, const QString &statement) const
{
    throw DbError(errorText(error), m_settings.name, statement);
}

void Connection::ensureOpen()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (db.isValid() && db.isOpen() && isAlive(db))
        return;
    if (!db.isValid()) {
        const QString driver = qtDriverName(m_settings.driver);
        if (!QSqlDatabase::isDriverAvailable(driver))
            throw DbError(QStringLiteral("the Qt SQL driver %1 for '%2' is not installed").arg(driver, m_settings.driver),
                          m_settings.name);
        db = QSqlDatabase::addDatabase(driver, m_connectionName);
    }
    db.close();
    if (m_settings.driver == QLatin1String("sqlite"))
        openSqlite(db);
    else
        openServer(db);
    prepareSession(db);
}

// A server connection that the server dropped (a restart, a network cut) is
// opened again by the next statement instead of failing forever.
bool Connection::isAlive(QSqlDatabase &db) const
{
    if (m_settings.driver == QLatin1String("sqlite"))
        return true;
    const QVariant handle = db.driver()->handle();
    if (m_settings.driver == QLatin1String("postgresql"))
        return handle.isValid() && ServerLogin::isConnectionAlive(*static_cast<void *const *>(handle.constData()));
    // ODBC: Qt's driver keeps a dead connection "open"; the ODBC driver knows better.
    return !handle.isValid() || OdbcStatus::isConnectionAlive(*static_cast<void *const *>(handle.constData()));
}

bool Connection::isOpenNow()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    return db.isValid() && db.isOpen() && isAlive(db);
}

void Connection::openSqlite(QSqlDatabase &db)
{
    const QFileInfo file(m_settings.database);
    if (!file.exists())
        throw DbError(QStringLiteral("database file %1 does not exist").arg(m_settings.database), m_settings.name);
    if (!file.isFile())
        throw DbError(QStringLiteral("%1 is not a database file").arg(m_settings.database), m_settings.name);

    // Opened through a URI with mode=rw so that SQLite never creates a file
    // that vanished between the check above and the open.
    // (mode=ro when the alias asks for a read-only database: SQLite refuses rw then.)
    const bool readOnly = hasOption(m_settings.options, QStringLiteral("QSQLITE_OPEN_READONLY"));
    QUrl uri = QUrl::fromLocalFile(file.absoluteFilePath());
    uri.setQuery(readOnly ? QStringLiteral("mode=ro") : QStringLiteral("mode=rw"));
    db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    db.setConnectOptions(joinOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(sqliteBusyTimeoutMs), m_settings.options));
    if (!db.open())
        raise(db.lastError());

    // SQLite opens lazily: read the schema now so that a file that is not a
    // database fails here, at the opening, and not at some later statement.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("PRAGMA schema_version"))) {
        const QSqlError error = probe.lastError();
        probe = QSqlQuery();
        db.close();
        raise(error);
    }
}

void Connection::openServer(QSqlDatabase &db)
{
    const bool postgresql = m_settings.driver == QLatin1String("postgresql");
    db.setDatabaseName(m_settings.database);
    db.setHostName(m_settings.host);
    if (m_settings.port > 0)
        db.setPort(m_settings.port);
    QString options = m_settings.options;
    if (postgresql && !hasOption(options, QStringLiteral("connect_timeout")))
        options = joinOptions(options, QStringLiteral("connect_timeout=%1").arg(ServerLogin::defaultConnectTimeoutSeconds));
    db.setConnectOptions(options);

    // First as the alias says, with whatever libpq finds on its own (~/.pgpass,
    // PGPASSWORD, a service file); then, when the server wanted a password that
    // nothing supplied, with what the user types into the login prompt.
    const bool odbc = m_settings.driver == QLatin1String("odbc");
    auto forDriver = [odbc](const QString &value) { return odbc ? odbcAttributeValue(value) : value; };
    QString user = m_settings.user;
    db.setUserName(forDriver(user));
    QElapsedTimer firstAttempt;
    firstAttempt.start();
    if (db.open())
        return;
    const QSqlError firstError = db.lastError();
    // A server that never answered has not asked for a password either: asking
    // libpq again would only wait out the timeout a second time.
    const bool answered = firstAttempt.elapsed() < connectTimeoutSeconds(options) * 1000 - 250;
    const bool wantsPassword = postgresql ? answered && ServerLogin::needsPassword(m_settings, user)
                                          : odbcWantsPassword(firstError);
    const LoginPrompt &prompt = ConnectionRegistry::loginPrompt();
    if (!wantsPassword || !prompt)
        raise(firstError);

    QString password;
    if (!prompt(m_settings.name, user, password)) {
        wipe(password);
        throw DbError(QStringLiteral("login cancelled"), m_settings.name);
    }
    QString secret = forDriver(password);
    wipe(password);
    const bool opened = db.open(forDriver(user), secret);
    wipe(secret);
    if (!opened)
        raise(db.lastError());
}

void Connection::prepareSession(QSqlDatabase &db)
{
    if (m_settings.driver != QLatin1String("postgresql"))
        return;
    // Pages are read by separate LIMIT/OFFSET queries; a scan that starts
    // where another one is (a synchronized scan) would give them in another order.
    QSqlQuery session(db);
    session.exec(QStringLiteral("SET synchronize_seqscans = off"));
}

void Connection::checkStatement(const QString &statement) const
{
    if (m_settings.driver != QLatin1String("sqlite"))
        return; // the servers refuse empty delimited identifiers themselves
    if (SqlText::findEmptyDelimitedIdentifier(statement) >= 0)
        throw DbError(QStringLiteral("zero-length delimited identifier at or near \"\"\"\""), m_settings.name,
                      statement);
}

// Everything a statement needs before a driver sees it: the engine's own
// checks, no other statement running on this connection (the program repaints
// during a long one, and nothing it does then may start a second), and an
// open connection.
QSqlDatabase Connection::prepareFor(const QString &statement)
{
    checkStatement(statement);
    if (m_running)
        throw DbError(QStringLiteral("the connection is busy with another statement"), m_settings.name, statement);
    ensureOpen();
    qCDebug(lcDbEngine) << "alias" << m_settings.name << "statement" << statement;
    return QSqlDatabase::database(m_connectionName, false);
}

namespace {
// Marks a connection as running a statement for as long as it lives.
class RunningStatement
{
public:
    explicit RunningStatement(bool &running)
        : m_running(running)
    {
        m_running = true;
    }
    ~RunningStatement() { m_running = false; }
    RunningStatement(const RunningStatement &) = delete;
    RunningStatement &operator=(const RunningStatement &) = delete;

private:
    bool &m_running;
};
} // namespace

QSqlQuery Connection::run(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool executed = false;
    {
        const RunningStatement running(m_running);
        executed = query.exec(statement);
    }
    if (!executed) {
        const QSqlError error = query.lastError();
        query.finish();
        raise(error, statement);
    }
    return query;
}

namespace {
// How often a long SQLite statement lets the program repaint.
const int progressIntervalMs = 50;
const int progressInstructions = 20000;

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

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// Installs SQLite's progress handler for the life of one statement.
class ProgressHandler
{
public:
    ProgressHandler(const QSqlDatabase &db, const std::function<void()> &progress)
        : m_handle(progress ? sqliteHandle(db) : nullptr)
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
} // namespace

void Connection::execute(const QString &statement)
{
    if (m_heldSnapshot)
        m_heldSnapshot->end();
    const QSqlDatabase db = prepareFor(statement);
    const std::function<void()> &progress = ConnectionRegistry::statementProgress();
    if (m_settings.driver == QLatin1String("postgresql") && progress) {
        executeOnServer(db, statement, progress);
        return;
    }
    const ProgressHandler progressHandler(db, progress);
    QSqlQuery query = run(db, statement);
    query.finish();
}

// Qt's driver would block in libpq until the server is done; libpq's own
// asynchronous calls on the driver's connection let the window repaint meanwhile.
void Connection::executeOnServer(const QSqlDatabase &db, const QString &statement, const std::function<void()> &progress)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid())
        throw DbError(QStringLiteral("the PostgreSQL driver gave no connection handle"), m_settings.name, statement);
    QString error;
    {
        const RunningStatement running(m_running);
        error = ServerStatement::execute(*static_cast<void *const *>(handle.constData()), statement, progress,
                                         progressIntervalMs);
    }
    if (!error.isEmpty())
        throw DbError(error, m_settings.name, statement);
}

QSqlQuery Connection::select(const QString &statement)
{
    return run(prepareFor(statement), statement);
}

namespace {
// SQLite maps at most this much of a file; beyond it, it reads as usual.
const qint64 mappedReadLimit = qint64(2) * 1024 * 1024 * 1024;
} // namespace

Connection::MappedReads::MappedReads(Connection &connection)
{
    if (connection.m_settings.driver != QLatin1String("sqlite"))
        return;
    connection.select(QStringLiteral("PRAGMA mmap_size = %1").arg(mappedReadLimit)).finish();
    m_connection = &connection;
}

Connection::MappedReads::~MappedReads()
{
    if (!m_connection)
        return;
    try {
        m_connection->select(QStringLiteral("PRAGMA mmap_size = 0")).finish();
    } catch (const DbError &) {
        // the connection is gone, and the mapping with it
    }
}
