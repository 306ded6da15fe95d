#include "Connection.h"

#include "Client.h"
#include "ConnectionRegistry.h"
#include "DbError.h"
#include "Dialect.h"
#include "EngineTable.h"
#include "PeerQuery.h"
#include "ReadSnapshot.h"
#include "Secrets.h"
#include "SqlText.h"

#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>

Q_LOGGING_CATEGORY(lcDbEngine, "dbengine", QtWarningMsg)

namespace {
// How often the login prompt is shown again after the server refused a password.
const int maxLoginPrompts = 3;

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

// Only a wanted or refused password is the user's to mend in the login
// prompt; a login that failed otherwise says why in the engine's words first.
QString loginFailureText(const Client::LoginAttempt &attempt, const QString &alias)
{
    QString sentence;
    if (attempt.tlsWanted)
        sentence = QCoreApplication::translate("Connection", "The server takes this login only over an encrypted "
                                                             "(TLS) connection, and this one was not encrypted.");
    else if (attempt.noServer)
        sentence = QCoreApplication::translate("Connection", "No server of alias '%1' could take the command: each "
                                                             "is down, cannot be reached or takes no change.")
                       .arg(alias);
    // On one line with the driver's first, where a reader of first lines
    // (dbengine check) sees both.
    return sentence.isEmpty() ? *attempt.failure : sentence + QLatin1Char(' ') + *attempt.failure;
}

// What a session is told of the program it serves.
Dialect::Session sessionOf(int lockTimeoutMs)
{
    return {lockTimeoutMs, QCoreApplication::applicationName()};
}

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

Connection::Connection(AliasSettings settings)
    : m_settings(std::move(settings))
    , m_connectionName(QStringLiteral("dbengine:") + m_settings.name)
    , m_client(EngineTable::clientFor(m_settings.driver, m_settings.name))
{
    if (!m_client)
        throw DbError(tr("alias '%1' names an unknown driver '%2'").arg(m_settings.name, m_settings.driver),
                      m_settings.name);
    m_dialect = m_client->nativeDialect();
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

const Dialect &Connection::dialect()
{
    ensureOpen();
    return *m_dialect;
}

void Connection::raise(const DriverError &error, const QString &statement) const
{
    QString text = m_client->explained(error);
    if (m_dialect && m_dialect->meansLockTimeout(error))
        text = lockTimeoutSentence() + QLatin1Char('\n') + text;
    else if (m_dialect && m_dialect->meansReadOnly(error))
        text = tr("The server is read-only (a standby): it takes no change.") + QLatin1Char(' ') + text;
    DbError failure(text, m_settings.name, statement);
    failure.setSnapshotTakenAway(m_dialect && m_dialect->meansSnapshotTakenAway(error));
    throw failure;
}

void Connection::raiseFailureOf(const QSqlQuery &query) const
{
    raise(m_client->failureOf(query), query.lastQuery());
}

QString Connection::lockTimeoutSentence() const
{
    const int seconds = (lockTimeoutMs() + 999) / 1000;
    return tr("Another user or program is using the table: the statement waited %n second(s) for it and gave up.",
              nullptr, seconds);
}

int Connection::lockTimeoutMs() const
{
    if (m_settings.lockTimeoutSeconds > 0)
        return m_settings.lockTimeoutSeconds * 1000;
    return m_dialect ? m_dialect->defaultLockTimeoutMs() : Dialect().defaultLockTimeoutMs();
}

void Connection::ensureOpen()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (db.isValid() && db.isOpen() && m_client->isAlive(db))
        return;
    if (!db.isValid()) {
        const QString driver = m_client->qtDriver();
        if (!QSqlDatabase::isDriverAvailable(driver))
            throw DbError(tr("the Qt SQL driver %1 for '%2' is not installed").arg(driver, m_settings.driver),
                          m_settings.name);
        db = QSqlDatabase::addDatabase(driver, m_connectionName);
    }
    db.close();
    m_transactionOpen = false; // a lost connection took its transaction along
    if (m_client->logsIn())
        logIn(db, m_settings.database);
    else
        m_client->openWithoutLogin(db, m_settings, lockTimeoutMs());
    m_dialect = m_client->dialectOf(db);
    m_transactionSettings = m_client->carriesTransactionSettings()
        ? m_dialect->transactionSettings(sessionOf(lockTimeoutMs()))
        : QString();
    prepareSession(db);
    boundDriverWaits(db);
    learnIdentifierLimit(db);
}

// First as the alias says, with whatever the client finds on its own (libpq:
// ~/.pgpass, PGPASSWORD, a service file; MariaDB: ~/.my.cnf); then, when the
// server wanted a password or refused the one given, with what the user
// types into the login prompt, shown again with the server's answer after a
// refusal, a few times at most.
void Connection::logIn(QSqlDatabase &db, const QString &databaseText)
{
    m_client->prepareLogin(db, m_settings, databaseText);
    QString user = m_settings.user;
    QString password = m_client->storedPassword();
    for (int prompts = 0;; ++prompts) {
        const Client::LoginAttempt attempt = m_client->logIn(db, m_settings, user, password);
        Secrets::wipe(password);
        if (!attempt.failure)
            return;
        const LoginPrompt &prompt = ConnectionRegistry::loginPrompt();
        if (!attempt.passwordWanted || !prompt || prompts == maxLoginPrompts)
            throw DbError(loginFailureText(attempt, m_settings.name), m_settings.name);
        // A missing password is no news to the user; a refused one is.
        const QString reason = attempt.passwordRefused ? *attempt.failure : QString();
        if (!prompt(m_settings.name, reason, user, password)) {
            Secrets::wipe(password);
            throw DbError(tr("login cancelled"), m_settings.name);
        }
    }
}

// A pooler in front of the server may give each transaction another server
// session, and keeps a setting made in one for whoever comes next: where
// every transaction carries what it needs, the session is left as it is.
void Connection::prepareSession(QSqlDatabase &db)
{
    if (!m_transactionSettings.isEmpty())
        return;
    for (const QString &setting : m_dialect->sessionSettings(sessionOf(lockTimeoutMs()))) {
        QSqlQuery query(db);
        if (!query.exec(setting)) {
            const DriverError error = m_client->failureOf(query);
            query = QSqlQuery();
            db.close();
            raise(error, setting);
        }
    }
}

// Some ODBC drivers wait for a lock by a limit of their own, which no session
// setting reaches (SQLite's retries for 100 s): the connection is made again
// with the engine's limit in its connection text, unless the alias sets one.
void Connection::boundDriverWaits(QSqlDatabase &db)
{
    const QString key = m_dialect->driverLockTimeoutKey();
    if (key.isEmpty())
        return;
    const std::optional<QString> database =
        m_client->databaseWithDriverKey(m_settings, key, QString::number(lockTimeoutMs()));
    if (!database)
        return;
    db.close();
    logIn(db, *database);
    prepareSession(db);
}

// How many bytes of a name the server keeps, asked once per connection.
void Connection::learnIdentifierLimit(QSqlDatabase &db)
{
    m_identifierLimitBytes = 0;
    const QString question = m_dialect->identifierLimitQuery();
    if (question.isEmpty())
        return;
    QSqlQuery limit(db);
    if (!limit.exec(question) || !limit.next()) {
        const DriverError error = m_client->failureOf(limit);
        limit = QSqlQuery();
        db.close();
        raise(error, question);
    }
    m_identifierLimitBytes = limit.value(0).toInt();
}

bool Connection::isOpenNow()
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    return db.isValid() && db.isOpen() && m_client->isAlive(db);
}

// Where the client cannot tell, the engine knows its own transactions, and
// the program runs no other.
std::optional<bool> Connection::inTransaction()
{
    QSqlDatabase db = database();
    const std::optional<bool> told = m_client->inTransaction(db);
    return told ? *told : m_transactionOpen;
}

void Connection::checkStatement(const QString &statement)
{
    m_client->statementStarting(); // what came before belongs to no error of this statement
    checkCharacters(statement);
    // Not every server refuses an empty delimited identifier (SQLite makes a
    // table of that name, also through ODBC), so the engine does on every path.
    if (SqlText::findEmptyDelimitedIdentifier(statement) >= 0)
        throw DbError(tr("zero-length delimited identifier at or near \"\"\"\""), m_settings.name, statement);
    // The server's limit comes with the connection. Whether an open one is
    // still alive is asked once, where the statement is run: on ODBC that
    // question can cost a round trip to the server.
    if (!m_running && !QSqlDatabase::database(m_connectionName, false).isOpen())
        ensureOpen();
    checkIdentifierLengths(statement);
    checkCharactersTheDriverPasses(statement);
}

// A driver that cannot pass such a character on would send another
// statement than the one given, or one that fails by chance.
void Connection::checkCharactersTheDriverPasses(const QString &statement)
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    const qsizetype position = m_client->unpassableCharacterAt(db, statement);
    if (position < 0)
        return;
    const bool pair = position + 1 < statement.size() && statement[position].isHighSurrogate()
        && statement[position + 1].isLowSurrogate();
    const char32_t character =
        pair ? QChar::surrogateToUcs4(statement[position], statement[position + 1]) : statement[position].unicode();
    const QString code = QStringLiteral("U+") + QString::number(character, 16).toUpper().rightJustified(4, u'0');
    const QString name = SqlText::delimitedNameAt(statement, position);
    QString sentence;
    if (pair)
        sentence = name.isNull()
            ? tr("the statement holds a character beyond U+FFFF (%1), which this database's driver cannot pass on")
                  .arg(code)
            : tr("the name \"%1\" holds a character beyond U+FFFF (%2), which this database's driver cannot pass on")
                  .arg(shownName(name), code);
    else
        sentence = name.isNull()
            ? tr("the statement holds the character %1, which this database's driver cannot pass on").arg(code)
            : tr("the name \"%1\" holds the character %2, which this database's driver cannot pass on")
                  .arg(shownName(name), code);
    throw DbError(sentence, m_settings.name, statement);
}

void Connection::checkCharacters(const QString &statement) const
{
    const int position = SqlText::findUnpassableCharacter(statement);
    if (position < 0)
        return;
    const QChar character = statement[position];
    const QString code =
        QStringLiteral("U+") + QString::number(character.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    const QString name = SqlText::delimitedNameAt(statement, position);
    QString sentence;
    if (name.isNull())
        sentence = character.isNull()
            ? tr("the statement holds a NUL character (%1), where every database driver would end the text").arg(code)
            : tr("the statement holds half of a UTF-16 surrogate pair (%1), which is no character of its own").arg(code);
    else
        sentence = character.isNull()
            ? tr("the name \"%1\" holds a NUL character (%2), where every database driver would end the text")
                  .arg(shownName(name), code)
            : tr("the name \"%1\" holds half of a UTF-16 surrogate pair (%2), which is no character of its own")
                  .arg(shownName(name), code);
    throw DbError(sentence, m_settings.name, statement);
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
            throw DbError(tr("the name \"%1\" is %2 bytes long, but this server keeps only the first %3 bytes of a name")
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
        throw DbError(tr("the connection is busy with another statement"), m_settings.name, statement);
    ensureOpen();
    qCDebug(lcDbEngine) << "alias" << m_settings.name << "statement" << statement;
    return QSqlDatabase::database(m_connectionName, false);
}

void Connection::failed(const DriverError &error, const QString &statement)
{
    m_client->statementFailed(error);
    raise(error, statement);
}

// What a statement brings along outside a transaction; inside one, its
// BEGIN brought it already.
QString Connection::settingsToCarry(QSqlDatabase db) const
{
    if (m_transactionSettings.isEmpty())
        return {};
    const std::optional<bool> inTransaction = m_client->inTransaction(db);
    return inTransaction.value_or(true) ? QString() : m_transactionSettings;
}

// `first` and `second` in one message and one transaction, the query left
// at the second's result; errors name `statement`, the one the caller gave.
QSqlQuery Connection::runTogether(const QSqlDatabase &db, const QString &first, const QString &second,
                                  const QString &statement)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool executed = false;
    {
        const RunningStatement running(m_running);
        executed = query.exec(first + QStringLiteral("; ") + second) && query.nextResult();
    }
    if (!executed) {
        const DriverError error = m_client->failureOf(query);
        query.finish();
        failed(error, statement);
    }
    return query;
}

// The settings go in front on the statement's first line, so an error
// further down names the same line as it would alone (the engine's page
// and count statements hold the caller's text from their second line on).
QSqlQuery Connection::run(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    const QString settings = values.isEmpty() ? settingsToCarry(db) : QString();
    if (!settings.isEmpty())
        return runTogether(db, settings, statement, statement);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool executed = false;
    {
        const RunningStatement running(m_running);
        if (values.isEmpty()) {
            executed = query.exec(statement);
        } else {
            executed = query.prepare(statement);
            for (const QVariant &value : values)
                query.addBindValue(value);
            executed = executed && query.exec();
        }
    }
    if (!executed) {
        const DriverError error = m_client->failureOf(query);
        query.finish();
        failed(error, statement);
    }
    return query;
}

void Connection::execute(const QString &statement)
{
    if (m_heldSnapshot)
        m_heldSnapshot->end();
    QSqlDatabase db = prepareFor(statement);
    const QString settings = settingsToCarry(db);
    std::optional<DriverError> failure;
    {
        const RunningStatement running(m_running);
        const std::function<void()> &progress = ConnectionRegistry::statementProgress();
        failure = settings.isEmpty() ? m_client->execute(db, statement, progress)
                                     : m_client->executeAfter(db, settings, statement, progress);
    }
    if (failure)
        failed(*failure, statement);
}

QSqlQuery Connection::select(const QString &statement, const QVariantList &values)
{
    return run(prepareFor(statement), statement, values);
}

// Where the transaction carries settings, its BEGIN brings them along.
bool Connection::beginTransaction()
{
    QSqlDatabase db = database(); // open: whether settings travel is known from then on
    if (!m_transactionSettings.isEmpty()) {
        begin(QStringLiteral("BEGIN"));
        return true;
    }
    m_transactionOpen = db.transaction();
    return m_transactionOpen;
}

// A BEGIN whose settings failed leaves no transaction behind.
void Connection::begin(const QString &statement)
{
    QSqlDatabase db = prepareFor(statement);
    if (m_transactionSettings.isEmpty()) {
        run(db, statement).finish();
    } else {
        try {
            runTogether(db, statement, m_transactionSettings, statement).finish();
        } catch (const DbError &) {
            if (m_client->inTransaction(db).value_or(false))
                QSqlQuery(QStringLiteral("ROLLBACK"), db).finish();
            throw;
        }
    }
    m_transactionOpen = true;
}

void Connection::rollback()
{
    m_transactionOpen = false;
    database().rollback();
}

// The peer is a session of the program like this one: the same settings,
// the same bounded waits for locks.
std::unique_ptr<PeerQuery> Connection::peerInSnapshot(const QString &snapshot, const QString &statement)
{
    QSqlDatabase db = database();
    const QStringList settings = m_transactionSettings.isEmpty()
        ? m_dialect->sessionSettings(sessionOf(lockTimeoutMs()))
        : QStringList{m_transactionSettings};
    return m_client->peerInSnapshot(db, snapshot, settings, statement, m_settings.name);
}
