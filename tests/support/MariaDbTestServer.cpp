#include "MariaDbTestServer.h"

#include "ServerScratch.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {
const QString ansiQuotes =
    QStringLiteral("SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'ANSI_QUOTES')");

// Runs `work` on a private connection to `database` (none: no default
// database) as the test user over the server's socket, removed afterwards.
template <class Work>
auto withConnection(const MariaDbTestServer &server, const QString &database, QString *error, Work work)
{
    const QString name = QStringLiteral("my-test:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    struct Remover
    {
        QString name;
        ~Remover() { QSqlDatabase::removeDatabase(name); }
    } remover{name};
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), name);
    db.setDatabaseName(database);
    db.setConnectOptions(QStringLiteral("UNIX_SOCKET=%1;MYSQL_OPT_CONNECT_TIMEOUT=10").arg(server.socket()));
    if (!db.open(server.user(), server.password())) {
        if (error)
            *error = db.lastError().text();
        return decltype(work(db))();
    }
    QSqlQuery(db).exec(ansiQuotes);
    auto result = work(db);
    db.close();
    return result;
}

QString readFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// Qt's driver runs one statement per call.
bool execEach(QSqlDatabase &db, const QString &statements, QString *error)
{
    static const QRegularExpression end(QStringLiteral(";[ \\t]*(--[^\\n]*)?\\n"));
    QSqlQuery query(db);
    for (const QString &statement : QString(statements + QLatin1Char('\n')).split(end, Qt::SkipEmptyParts)) {
        QString text = statement.trimmed();
        while (text.startsWith(QLatin1String("--")))
            text = text.section(QLatin1Char('\n'), 1).trimmed();
        if (text.isEmpty())
            continue;
        if (!query.exec(text)) {
            *error = query.lastError().text() + QStringLiteral(" in: ") + text.left(200);
            return false;
        }
    }
    return true;
}
} // namespace

MariaDbTestServer MariaDbTestServer::fromEnvironment()
{
    MariaDbTestServer server;
    auto take = [&server](const char *name, bool required = true) {
        const QString value = qEnvironmentVariable(name);
        if (value.isEmpty() && required)
            server.m_missing << QString::fromLatin1(name);
        return value;
    };
    server.m_socket = take("TBLCREATE_TEST_MYSOCKET");
    server.m_hostAddress = take("TBLCREATE_TEST_MYHOST");
    server.m_port = take("TBLCREATE_TEST_MYPORT").toInt();
    server.m_user = take("TBLCREATE_TEST_MYUSER");
    server.m_password = take("TBLCREATE_TEST_MYPASSWORD");
    server.m_control = take("TBLCREATE_TEST_MYCTL");
    server.m_logFile = take("TBLCREATE_TEST_MYLOG", false);
    server.m_odbcDataSource = take("TBLCREATE_TEST_ODBC_MARIADB_DSN", false);
    return server;
}

QString MariaDbTestServer::unavailableReason() const
{
    if (isAvailable())
        return {};
    return QStringLiteral("no MariaDB test server: %1 not set (scripts/test starts one and sets them)")
        .arg(m_missing.join(QStringLiteral(", ")));
}

bool MariaDbTestServer::control(const QString &action, QString *error) const
{
    return ServerScratch::control(m_control, action, error);
}

MariaDbScratchDatabase::MariaDbScratchDatabase(const MariaDbTestServer &server)
    : m_server(server)
    , m_name(QStringLiteral("tblcreate_scratch_") + QUuid::createUuid().toString(QUuid::Id128).left(16).toLower())
{
    if (!m_server.isAvailable()) {
        m_error = m_server.unavailableReason();
        return;
    }
    const QString demo = qEnvironmentVariable("TBLCREATE_TEST_PG_SCHEMA_DIR");
    const QString schema = readFile(demo + QStringLiteral("/mariadb/schema.sql"), &m_error);
    const QString rows = readFile(demo + QStringLiteral("/data.sql"), &m_error);
    if (!m_error.isEmpty())
        return;
    m_created = withConnection(m_server, QString(), &m_error, [this](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(m_name)))
            return true;
        m_error = query.lastError().text();
        return false;
    });
    if (m_created)
        m_valid = withConnection(m_server, m_name, &m_error,
                                 [&](QSqlDatabase &db) { return execEach(db, schema + QLatin1Char('\n') + rows, &m_error); });
}

MariaDbScratchDatabase::~MariaDbScratchDatabase()
{
    if (!m_created)
        return;
    QString error;
    const bool dropped = withConnection(m_server, QString(), &error, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_name)))
            return true;
        error = query.lastError().text();
        return false;
    });
    if (!dropped)
        qWarning("could not drop the scratch database %s: %s", qPrintable(m_name), qPrintable(error));
}

bool MariaDbScratchDatabase::exec(const QString &statements, QString *error) const
{
    QString failure;
    const bool ok = withConnection(m_server, m_name, &failure,
                                   [&](QSqlDatabase &db) { return execEach(db, statements, &failure); });
    if (!ok) {
        if (error)
            *error = failure;
        else
            qWarning("statements failed on %s: %s", qPrintable(m_name), qPrintable(failure));
    }
    return ok;
}

qint64 MariaDbScratchDatabase::count(const QString &queryText) const
{
    QString error;
    const qint64 result = withConnection(m_server, m_name, &error, [&](QSqlDatabase &db) {
        return ServerScratch::firstValue(db, queryText, &error);
    });
    if (!error.isEmpty())
        qWarning("query failed on %s: %s", qPrintable(m_name), qPrintable(error));
    return error.isEmpty() ? result : -1;
}

QStringList MariaDbScratchDatabase::values(const QString &queryText) const
{
    QString error;
    QStringList found;
    withConnection(m_server, m_name, &error, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (!query.exec(queryText)) {
            error = query.lastError().text();
            return false;
        }
        while (query.next())
            found << query.value(0).toString();
        return true;
    });
    if (!error.isEmpty())
        qWarning("query failed on %s: %s", qPrintable(m_name), qPrintable(error));
    return found;
}

bool MariaDbScratchDatabase::tableExists(const QString &name) const
{
    return tables().contains(name);
}

QStringList MariaDbScratchDatabase::tables() const
{
    QString error;
    const QStringList names = withConnection(m_server, m_name, &error, [&](QSqlDatabase &db) {
        return ServerScratch::sortedColumn(db, QStringLiteral("SELECT table_name FROM information_schema.tables "
                                                 "WHERE table_schema = DATABASE() AND table_type = 'BASE TABLE'"), &error);
    });
    if (!error.isEmpty())
        qWarning("could not list the tables of %s: %s", qPrintable(m_name), qPrintable(error));
    return names;
}
