/*
 * Gives a test one scratch database of the requested kind and an ini file whose [haksa] section
 * leads to it. The constructor first asks unavailableReason(); with a reason in hand it builds
 * nothing, so code that uses m_scratch has to check availability first. File kinds take their ini
 * path from the scratch object, while server kinds compose the section from the server's address
 * and the scratch database's name. Rewriting or extending the ini file here is followed by
 * ConnectionRegistry::shutDown(), and the destructor resets the static config override.
 */
#include "AliasDatabase.h"

#include "AliasConfig.h"
#include "ConnectionRegistry.h"
#include "FirebirdScratchDatabase.h"
#include "FirebirdTestServer.h"
#include "MariaDbTestServer.h"
#include "PgTestServer.h"
#include "ServerScratchDatabase.h"
#include "TestDatabase.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Empty options yield no line at all, so the key is absent rather than blank. Otherwise a=1
// becomes options = "a=1" with a newline.
QString optionsLine(const QString &options)
{
    return options.isEmpty() ? QString() : QStringLiteral("options = \"%1\"\n").arg(options);
}

bool onSqlite(const QString &kind)
{
    return kind == QLatin1String("sqlite") || kind == QLatin1String("odbc-sqlite");
}

bool onMariaDbKind(const QString &kind)
{
    return kind == QLatin1String("mariadb") || kind == QLatin1String("odbc-mariadb");
}

// Plain "odbc" means PostgreSQL through ODBC; the other ODBC kinds carry their database in the
// name.
bool onPostgreSqlKind(const QString &kind)
{
    return kind == QLatin1String("postgresql") || kind == QLatin1String("postgresql-socket")
        || kind == QLatin1String("odbc");
}
} // namespace

// An empty result means the kind can be used. Unknown kinds get a reason too, which lets the
// constructor treat whatever is left after its other branches as PostgreSQL.
QString AliasDatabase::unavailableReason(const QString &kind)
{
    if (kind == QLatin1String("sqlite") || kind == QLatin1String("firebird"))
        return {};
    if (kind == QLatin1String("firebird-server"))
        return FirebirdTestServer::ofThisRun().unavailableReason();
    if (kind == QLatin1String("odbc-sqlite"))
        return qEnvironmentVariableIsSet("ODBCSYSINI")
            ? QString()
            : QStringLiteral("no ODBC drivers registered for the run (ODBCSYSINI not set)");
    if (onMariaDbKind(kind)) {
        const MariaDbTestServer &server = MariaDbTestServer::ofThisRun();
        // A server that is not available is reported ahead of a missing data source, since the DSN
        // matters only once the server is there.
        if (!server.isAvailable())
            return server.unavailableReason();
        if (kind == QLatin1String("odbc-mariadb") && server.odbcDataSource().isEmpty())
            return QStringLiteral(
                "no ODBC data source for the MariaDB test server (TBLCREATE_TEST_ODBC_MARIADB_DSN not set)");
        return {};
    }
    if (onPostgreSqlKind(kind)) {
        const PgTestServer &server = PgTestServer::ofThisRun();
        if (!server.isAvailable())
            return server.unavailableReason();
        if (kind == QLatin1String("odbc") && server.odbcDataSource().isEmpty())
            return QStringLiteral("no ODBC data source for the test server (TBLCREATE_TEST_ODBC_DSN not set)");
        return {};
    }
    return QStringLiteral("no database of the kind \"%1\"").arg(kind);
}

AliasDatabase::AliasDatabase(const QString &kind, const QString &options, int port)
    : m_kind(kind)
    , m_unavailable(unavailableReason(kind))
{
    if (!m_unavailable.isEmpty())
        return;
    if (onSqlite(kind)) {
        makeSqliteFile(options);
        return;
    }
    // m_server has to be set before makeFirebirdFile(), which hands it to the scratch database.
    // Plain "firebird" leaves it unset, and user(), password() and controlServer() then act as for
    // a file.
    if (kind.startsWith(QLatin1String("firebird"))) {
        if (kind == QLatin1String("firebird-server"))
            m_server = &FirebirdTestServer::ofThisRun();
        makeFirebirdFile(options);
        return;
    }
    if (onMariaDbKind(kind))
        m_server = &MariaDbTestServer::ofThisRun();
    else
        m_server = &PgTestServer::ofThisRun();
    // The scratch database comes before the ini text because serverSection() reads its name. If it
    // is invalid no ini file is written, and error() passes on the scratch database's own message.
    m_scratch = std::make_unique<ServerScratchDatabase>(m_server->scratchServer());
    m_configPath = m_folder.filePath(QStringLiteral("aliases.ini"));
    if (m_scratch->isValid())
        writeAliases(serverSection(port) + QStringLiteral("user = %1\n").arg(user()) + optionsLine(options));
}

AliasDatabase::~AliasDatabase()
{
    // This runs in the destructor body, thus before the members, m_scratch among them, are
    // destroyed.
    ConnectionRegistry::shutDown();
    AliasConfig::setConfigFileOverride(QString());
}

void AliasDatabase::makeSqliteFile(const QString &options)
{
    auto file = std::make_unique<TestDatabase>();
    m_configPath = file->configPath();
    // Without options, plain "sqlite" keeps the config that came with the scratch file. Both
    // arguments go into one arg() call, so a "%2" within the path is not taken for a placeholder.
    if (file->isValid() && m_kind == QLatin1String("odbc-sqlite"))
        file->writeConfig(QStringLiteral("[haksa]\ndriver = odbc\ndatabase = \"DRIVER=SQLite3;Database=%1\"\n%2")
                              .arg(file->databasePath(), optionsLine(options)));
    else if (file->isValid() && !options.isEmpty())
        file->writeConfig(QStringLiteral("[haksa]\ndriver = sqlite\ndatabase = haksa.db\n") + optionsLine(options));
    m_scratch = std::move(file);
}

void AliasDatabase::makeFirebirdFile(const QString &options)
{
    // The downcast holds because the constructor sets m_server on this path only to a
    // FirebirdTestServer, or leaves it null.
    auto file = std::make_unique<FirebirdScratchDatabase>(static_cast<const FirebirdTestServer *>(m_server));
    m_configPath = file->configPath();
    if (file->isValid() && !options.isEmpty())
        addAliasKey(QStringLiteral("options"), QStringLiteral("\"%1\"").arg(options));
    m_scratch = std::move(file);
}

// The alias's section up to its user, for a database on a server.
QString AliasDatabase::serverSection(int port) const
{
    const QString name = m_scratch->name();
    const QString host = m_server->hostAddress();
    // A positive port replaces the server's own: 6000 is written as 6000, while 0 falls back to
    // m_server->port(). The "odbc" section names a port only when one was passed, leaving it to
    // the data source otherwise.
    const QString portNumber = QString::number(port > 0 ? port : m_server->port());
    if (m_kind == QLatin1String("odbc-mariadb"))
        return QStringLiteral("[haksa]\ndriver = odbc\ndatabase = \"DSN=%1;Server=%2;Database=%3;Port=%4\"\n")
            .arg(m_server->odbcDataSource(), host, name, portNumber);
    if (m_kind == QLatin1String("mariadb"))
        return QStringLiteral("[haksa]\ndriver = mariadb\ndatabase = %1\nhost = %2\nport = %3\n").arg(name, host, portNumber);
    // The run's data source with another database: QODBC hands a database
    // name holding "SERVER=" to the driver manager as it is, and psqlODBC
    // lets the connection text override the DSN's entries.
    if (m_kind == QLatin1String("odbc"))
        return QStringLiteral("[haksa]\ndriver = odbc\ndatabase = \"DSN=%1;Server=%2;Database=%3%4\"\n")
            .arg(m_server->odbcDataSource(), host, name,
                 port > 0 ? QStringLiteral(";Port=%1").arg(port) : QString());
    // libpq takes a host that starts with a slash as a socket directory, and the port still
    // selects the socket file inside it.
    const QString hostOrSocket =
        m_kind == QLatin1String("postgresql-socket") ? PgTestServer::ofThisRun().socketDirectory() : host;
    return QStringLiteral("[haksa]\ndriver = postgresql\ndatabase = %1\nhost = %2\nport = %3\n")
        .arg(name, hostOrSocket, portNumber);
}

bool AliasDatabase::isValid() const
{
    return isAvailable() && m_scratch->isValid() && m_configError.isEmpty();
}

QString AliasDatabase::error() const
{
    // The earliest failure wins: availability, then the scratch database, then writing the ini
    // file.
    if (!isAvailable())
        return m_unavailable;
    return m_scratch->isValid() ? m_configError : m_scratch->error();
}

bool AliasDatabase::onMariaDb() const
{
    return onMariaDbKind(m_kind);
}

QString AliasDatabase::user() const
{
    return m_server ? m_server->user() : QString();
}

QString AliasDatabase::password() const
{
    return m_server ? m_server->password() : QString();
}

void AliasDatabase::writeAliases(const QString &iniText)
{
    QFile file(m_configPath);
    // Converted before writing so that the size check counts bytes: "ü" is one QChar but two bytes
    // in UTF-8. A short write counts as a failure and makes isValid() false.
    const QByteArray text = iniText.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        m_configError = QStringLiteral("cannot write %1").arg(m_configPath);
    file.close();
    ConnectionRegistry::shutDown();
    AliasConfig::setConfigFileOverride(m_configPath);
}

// Appending puts the key into whichever section ends the file. The leading newline keeps it off a
// last line that lacks its own line end.
void AliasDatabase::addAliasKey(const QString &key, const QString &value) const
{
    QFile file(m_configPath);
    if (file.open(QIODevice::Append))
        file.write((QLatin1Char('\n') + key + QStringLiteral(" = ") + value + QLatin1Char('\n')).toUtf8());
    ConnectionRegistry::shutDown();
}

// Runs the statements with short lock waits, so that a lock held elsewhere soon shows up as an
// error. MariaDB needs two settings, both in seconds: one for metadata locks, one for InnoDB row
// locks.
bool AliasDatabase::execWithoutWaiting(const QString &statements, QString *error) const
{
    if (onMariaDb())
        return exec(QStringLiteral("SET SESSION lock_wait_timeout = 2;\nSET SESSION innodb_lock_wait_timeout = 2;\n")
                        + statements,
                    error);
    if (m_server)
        return exec(QStringLiteral("SET lock_timeout = '2s';") + statements, error);
    return TestDatabase::withDirectConnection(m_scratch->name(), [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        query.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
        // The split is at each semicolon, so a statement must not contain one in a literal or
        // trigger body. Blank pieces are skipped, and the first failure ends the run without
        // undoing earlier statements.
        for (const QString &statement : statements.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (!statement.trimmed().isEmpty() && !query.exec(statement)) {
                *error = query.lastError().text();
                return false;
            }
        }
        return true;
    });
}

bool AliasDatabase::controlServer(const QString &action, QString *error) const
{
    // Kinds without a server fail here with a message, so error must not be null.
    if (m_server)
        return m_server->control(action, error);
    *error = QStringLiteral("no server behind the alias (%1)").arg(m_kind);
    return false;
}
