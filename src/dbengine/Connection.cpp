#include "Connection.h"

#include "ConnectionRegistry.h"
#include "DbError.h"
#include "DriverHandle.h"
#include "MariaDbOptionFile.h"
#include "OdbcServerInfo.h"
#include "OdbcStatus.h"
#include "ReadSnapshot.h"
#include "ServerLogin.h"
#include "ServerSession.h"
#include "ServerStatement.h"
#include "SqlText.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlError>
#include <QElapsedTimer>
#include <QUrl>
#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcDbEngine, "dbengine", QtWarningMsg)

namespace {
// How long a statement waits for another session's lock when the alias does
// not say: SQLite's writers take turns quickly, a server's locks are held
// by whole transactions.
const int sqliteLockTimeoutMs = 5000;
const int serverLockTimeoutMs = 10000;
// How long a MariaDB/MySQL login waits for the server when the alias does not say.
const int mariaDbConnectTimeoutSeconds = 10;
// How often the login prompt is shown again after the server refused a password.
const int maxLoginPrompts = 3;

bool isMariaDbDriver(const QString &driver)
{
    return driver == QLatin1String("mariadb") || driver == QLatin1String("mysql");
}

QString qtDriverName(const QString &driver)
{
    if (driver == QLatin1String("sqlite"))
        return QStringLiteral("QSQLITE");
    if (driver == QLatin1String("postgresql"))
        return QStringLiteral("QPSQL");
    if (isMariaDbDriver(driver))
        return QStringLiteral("QMYSQL");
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
    const QString database = OdbcServerInfo::withoutTrailingGarbage(error.databaseText()).trimmed();
    return database.isEmpty() ? error.driverText().trimmed() : database;
}

// SQLite's "attempt to write a readonly database" and its extended forms.
bool isSqliteReadOnlyError(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok && (code & 0xff) == SQLITE_READONLY;
}

// A name as an error message shows it: what no driver passes on as U+FFFD,
// and a long one cut after its first 40 characters.
QString shownName(const QString &name)
{
    const int shownCharacters = 40;
    QString shown = name.left(shownCharacters);
    for (int position = SqlText::findUnpassableCharacter(shown); position >= 0;
         position = SqlText::findUnpassableCharacter(shown))
        shown[position] = QChar::ReplacementCharacter;
    return name.size() > shownCharacters ? shown + QStringLiteral("…") : shown;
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

// Overwrites a password in place before it is let go.
void wipe(QString &secret)
{
    secret.fill(QLatin1Char('\0'));
    secret.clear();
}

bool hasOption(const QString &options, const QString &key)
{
    for (const QString &option : options.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (option.section(QLatin1Char('='), 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0)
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

// ODBC drivers report only texts at a failed login; psqlODBC passes libpq's
// on, MariaDB's passes the server's error number.
bool odbcWantsPassword(const QSqlError &error)
{
    const QString text = error.text();
    return text.contains(QLatin1String("no password supplied"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("password authentication failed"), Qt::CaseInsensitive)
        || text.contains(QStringLiteral("비밀번호가 필요")) || text.contains(QStringLiteral("암호가 필요"))
        || ServerSession::meansPasswordRefused(ServerSession::Family::MariaDB, error);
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

void Connection::raise(const QSqlError &error, const QString &statement, const QString &sqlState) const
{
    throw DbError(explained(error, sqlState), m_settings.name, statement);
}

int Connection::lockTimeoutMs() const
{
    if (m_settings.lockTimeoutSeconds > 0)
        return m_settings.lockTimeoutSeconds * 1000;
    return m_family == ServerSession::Family::SQLite || m_settings.driver == QLatin1String("sqlite")
        ? sqliteLockTimeoutMs
        : serverLockTimeoutMs;
}

// The driver's message, with what the engine knows of why it came: another
// session's lock, the server's notices on the statement, or why the
// database is read-only.
QString Connection::explained(const QSqlError &error, const QString &sqlState) const
{
    QString text = errorText(error);
    if (!m_readOnlyReason.isEmpty() && isSqliteReadOnlyError(error))
        text += QStringLiteral(": ") + m_readOnlyReason;
    if (ServerSession::meansLockTimeout(m_family, error, sqlState))
        text = lockTimeoutSentence() + QLatin1Char('\n') + text;
    return m_notices.withNotices(text);
}

QString Connection::lockTimeoutSentence() const
{
    const int seconds = (lockTimeoutMs() + 999) / 1000;
    return tr("Another user or program is using the table: the statement waited %n second(s) for it and gave up.",
              nullptr, seconds);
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
        openServer(db, m_settings.database);
    prepareSession(db);
    boundOdbcSqliteWaits(db);
    learnServer(db);
}

// SQLite's ODBC driver retries a locked database itself, as long as its own
// Timeout says (100 s unless the data source sets it), whatever the
// session's busy timeout: a connection that turns out to reach SQLite is
// made again with the engine's limit, unless the alias's text sets one.
void Connection::boundOdbcSqliteWaits(QSqlDatabase &db)
{
    if (m_settings.driver != QLatin1String("odbc") || m_family != ServerSession::Family::SQLite
        || hasOption(db.databaseName(), QStringLiteral("Timeout")))
        return;
    db.close();
    // Qt's driver puts "DSN=" before a data source's name, so the key goes after the name as after a connection text.
    openServer(db, m_settings.database + QStringLiteral(";Timeout=") + QString::number(lockTimeoutMs()));
    prepareSession(db);
}

// A server connection that the server dropped (a restart, a network cut) is
// opened again by the next statement instead of failing forever.
bool Connection::isAlive(QSqlDatabase &db) const
{
    if (m_settings.driver == QLatin1String("sqlite"))
        return true;
    void *handle = DriverHandle::of(db);
    if (m_settings.driver == QLatin1String("postgresql"))
        return handle && ServerLogin::isConnectionAlive(handle);
    // Qt's MariaDB/MySQL driver keeps no state of its own: a statement that
    // met a dropped connection said so.
    if (isMariaDbDriver(m_settings.driver))
        return !m_connectionLost;
    // ODBC: Qt's driver keeps a dead connection "open"; the ODBC driver knows better.
    return !handle || OdbcStatus::isConnectionAlive(handle);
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
    // mode=ro when the alias asks for a read-only database (SQLite refuses rw
    // then), and when this user may not write the file: SQLite would fall
    // back to reading without a word, and the first write would fail unexplained.
    const QString path = file.absoluteFilePath();
    m_readOnlyReason.clear();
    if (hasOption(m_settings.options, QStringLiteral("QSQLITE_OPEN_READONLY")))
        m_readOnlyReason = QStringLiteral("the alias opens the database file %1 read-only").arg(path);
    else if (!file.isWritable())
        m_readOnlyReason =
            QStringLiteral("this user may not write the database file %1, so it was opened read-only").arg(path);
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
    db.setConnectOptions(joinOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(lockTimeoutMs()), m_settings.options));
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

void Connection::openServer(QSqlDatabase &db, const QString &database)
{
    const QString &driver = m_settings.driver;
    db.setDatabaseName(database);
    db.setHostName(m_settings.host);
    if (m_settings.port > 0)
        db.setPort(m_settings.port);
    QString options = m_settings.options;
    if (isMariaDbDriver(driver) && !hasOption(options, QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT")))
        options = joinOptions(options, QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(mariaDbConnectTimeoutSeconds));
    db.setConnectOptions(options);

    // First as the alias says, with whatever the client finds on its own
    // (libpq: ~/.pgpass, PGPASSWORD, a service file; MariaDB: ~/.my.cnf);
    // then, when the server wanted a password or refused the one given, with
    // what the user types into the login prompt, shown again with the
    // server's answer after a refusal, a few times at most.
    QString user = m_settings.user;
    QString password = isMariaDbDriver(driver) ? MariaDbOptionFile::password() : QString();
    for (int prompts = 0;; ++prompts) {
        const LoginFailure failure = tryLogin(db, user, password);
        wipe(password);
        if (!failure.message)
            return;
        const LoginPrompt &prompt = ConnectionRegistry::loginPrompt();
        if (!failure.passwordWanted || !prompt || prompts == maxLoginPrompts)
            throw DbError(*failure.message, m_settings.name);
        // A missing password is no news to the user; a refused one is.
        const QString reason = failure.passwordRefused ? *failure.message : QString();
        if (!prompt(m_settings.name, reason, user, password)) {
            wipe(password);
            throw DbError(QStringLiteral("login cancelled"), m_settings.name);
        }
    }
}

// One login: a PostgreSQL attempt goes through libpq first, which alone can
// say whether a password was missing, and Qt's driver connects only once it
// got in. Empty message: connected.
Connection::LoginFailure Connection::tryLogin(QSqlDatabase &db, const QString &user, const QString &password)
{
    const QString &driver = m_settings.driver;
    if (driver == QLatin1String("postgresql")) {
        const ServerLogin::Attempt attempt = ServerLogin::attempt(m_settings, user, password);
        if (!attempt.connected) {
            // libpq (before 16) counts a password the server asked for as used, even when none was at hand.
            const bool refused = attempt.passwordUsed && !attempt.needsPassword;
            return {attempt.message, attempt.needsPassword || refused, refused};
        }
    }
    const bool odbc = driver == QLatin1String("odbc");
    auto forDriver = [odbc](const QString &value) { return odbc ? odbcAttributeValue(value) : value; };
    QString secret = forDriver(password);
    // A null password lets the client library look for one of its own.
    const bool opened = db.open(forDriver(user), password.isEmpty() ? QString() : secret);
    wipe(secret);
    if (opened)
        return {};
    const QSqlError error = db.lastError();
    const bool refused = isMariaDbDriver(driver)
        ? ServerSession::meansPasswordRefused(ServerSession::Family::MariaDB, error)
        : odbc && odbcWantsPassword(error);
    return {errorText(error), refused, refused && !password.isEmpty()};
}

void Connection::prepareSession(QSqlDatabase &db)
{
    m_connectionLost = false;
    m_family = ServerSession::familyOf(db);
    const ServerSession::Options options{lockTimeoutMs(), QCoreApplication::applicationName()};
    for (const QString &setting : ServerSession::settingsFor(m_family, options)) {
        QSqlQuery session(db);
        if (!session.exec(setting)) {
            const QSqlError error = session.lastError();
            session = QSqlQuery();
            db.close();
            raise(error, setting);
        }
    }
}

// What the engine needs to know of a PostgreSQL server, asked once per
// connection: how many bytes of a name it keeps. Also keeps the server's
// notices off standard error.
void Connection::learnServer(QSqlDatabase &db)
{
    m_identifierLimitBytes = 0;
    if (m_family != ServerSession::Family::PostgreSQL)
        return;
    if (m_settings.driver == QLatin1String("postgresql")) {
        if (void *handle = DriverHandle::of(db))
            m_notices.listenTo(handle);
    }
    QSqlQuery limit(db);
    if (!limit.exec(QStringLiteral("SHOW max_identifier_length")) || !limit.next()) {
        const QSqlError error = limit.lastError();
        limit = QSqlQuery();
        db.close();
        raise(error);
    }
    m_identifierLimitBytes = limit.value(0).toInt();
}

void Connection::checkStatement(const QString &statement)
{
    m_notices.clear(); // what came before belongs to no error of this statement
    checkCharacters(statement);
    // Not every server refuses an empty delimited identifier (SQLite makes a
    // table of that name, also through ODBC), so the engine does on every path.
    if (SqlText::findEmptyDelimitedIdentifier(statement) >= 0)
        throw DbError(QStringLiteral("zero-length delimited identifier at or near \"\"\"\""), m_settings.name,
                      statement);
    if (m_settings.driver == QLatin1String("sqlite"))
        return; // SQLite keeps every name whole
    // The server's limit comes with the connection. Whether an open one is
    // still alive is asked once, where the statement is run: on ODBC that
    // question can cost a round trip to the server.
    if (!m_running && !QSqlDatabase::database(m_connectionName, false).isOpen())
        ensureOpen();
    checkIdentifierLengths(statement);
}

void Connection::checkCharacters(const QString &statement) const
{
    const int position = SqlText::findUnpassableCharacter(statement);
    if (position < 0)
        return;
    const QChar character = statement[position];
    const QString code =
        QStringLiteral("U+") + QString::number(character.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    const QString what = character.isNull()
        ? QStringLiteral("a NUL character (%1), where every database driver would end the text").arg(code)
        : QStringLiteral("half of a UTF-16 surrogate pair (%1), which is no character of its own").arg(code);
    const QString name = SqlText::delimitedNameAt(statement, position);
    const QString where =
        name.isNull() ? QStringLiteral("the statement") : QStringLiteral("the name \"%1\"").arg(shownName(name));
    throw DbError(where + QStringLiteral(" holds ") + what, m_settings.name, statement);
}

// A server that cuts a longer name to its limit would create, fill, show or
// drop the table of the cut name, another one than the name says.
void Connection::checkIdentifierLengths(const QString &statement) const
{
    if (m_identifierLimitBytes <= 0)
        return;
    for (const QString &name : SqlText::names(statement)) {
        const qsizetype bytes = name.toUtf8().size();
        if (bytes > m_identifierLimitBytes)
            throw DbError(QStringLiteral("the name \"%1\" is %2 bytes long, but this server keeps only the first %3 "
                                         "bytes of a name")
                              .arg(shownName(name), QString::number(bytes), QString::number(m_identifierLimitBytes)),
                          m_settings.name, statement);
    }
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

// The error of a failed statement. ODBC diagnostics are read again here,
// where their length is not taken on the driver's word.
Connection::Failure Connection::failureOf(const QSqlQuery &query) const
{
    const QSqlError error = query.lastError();
    if (m_settings.driver == QLatin1String("postgresql"))
        return {error, error.nativeErrorCode()}; // Qt's driver gives the SQLSTATE as the native code
    void *handle = DriverHandle::of(query);
    if (m_settings.driver != QLatin1String("odbc") || !handle)
        return {error, {}};
    const OdbcServerInfo::Diagnostics diagnostics = OdbcServerInfo::statementDiagnostics(handle);
    if (diagnostics.text.isEmpty())
        return {error, {}};
    return {QSqlError(error.driverText(), diagnostics.text, error.type(), diagnostics.nativeError),
            diagnostics.sqlState};
}

QSqlQuery Connection::run(const QSqlDatabase &db, const QString &statement)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool executed = false;
    m_notices.clear();
    {
        const RunningStatement running(m_running);
        executed = query.exec(statement);
    }
    if (!executed) {
        const Failure failure = failureOf(query);
        query.finish();
        m_connectionLost = m_connectionLost || ServerSession::meansLostConnection(m_family, failure.error);
        raise(failure.error, statement, failure.sqlState);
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
    return static_cast<sqlite3 *>(DriverHandle::of(db, "sqlite3*"));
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
    void *handle = DriverHandle::of(db);
    if (!handle)
        throw DbError(QStringLiteral("the PostgreSQL driver gave no connection handle"), m_settings.name, statement);
    ServerStatement::Outcome outcome;
    m_notices.clear();
    {
        const RunningStatement running(m_running);
        outcome = ServerStatement::execute(handle, statement, progress, progressIntervalMs);
    }
    if (!outcome.error.isEmpty())
        raise(QSqlError(QString(), outcome.error, QSqlError::StatementError, outcome.sqlState), statement,
              outcome.sqlState);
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
