#include "PgTestServer.h"

#include "ServerScratch.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {
// Runs `work` on a private connection to `database` as the test role, over
// the server's socket, and removes the connection again afterwards.
template <class Work>
auto withConnection(const PgTestServer &server, const QString &database, QString *error, Work work)
{
    const QString name = QStringLiteral("pg-test:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    struct Remover
    {
        QString name;
        ~Remover() { QSqlDatabase::removeDatabase(name); }
    } remover{name};
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(server.socketDirectory());
    db.setPort(server.port());
    db.setDatabaseName(database);
    db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    if (!db.open(server.user(), server.password())) {
        if (error)
            *error = db.lastError().text();
        return decltype(work(db))();
    }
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
} // namespace

PgTestServer PgTestServer::fromEnvironment()
{
    PgTestServer server;
    auto take = [&server](const char *name, bool required = true) {
        const QString value = qEnvironmentVariable(name);
        if (value.isEmpty() && required)
            server.m_missing << QString::fromLatin1(name);
        return value;
    };
    server.m_socketDirectory = take("TBLCREATE_TEST_PGHOST");
    server.m_hostAddress = take("TBLCREATE_TEST_PGHOSTADDR");
    server.m_port = take("TBLCREATE_TEST_PGPORT").toInt();
    server.m_user = take("TBLCREATE_TEST_PGUSER");
    server.m_password = take("TBLCREATE_TEST_PGPASSWORD");
    server.m_database = take("TBLCREATE_TEST_PGDATABASE");
    server.m_control = take("TBLCREATE_TEST_PGCTL");
    server.m_schemaDirectory = take("TBLCREATE_TEST_PG_SCHEMA_DIR");
    server.m_odbcDataSource = take("TBLCREATE_TEST_ODBC_DSN", false);
    return server;
}

QString PgTestServer::unavailableReason() const
{
    if (isAvailable())
        return {};
    const QString what = m_missing.size() > 2   ? QStringLiteral("the TBLCREATE_TEST_PG* variables are")
                         : m_missing.size() == 2 ? m_missing.join(QStringLiteral(" and ")) + QStringLiteral(" are")
                                                 : m_missing.first() + QStringLiteral(" is");
    return QStringLiteral("no PostgreSQL test server: %1 not set (scripts/test starts one and sets them)").arg(what);
}

bool PgTestServer::control(const QString &action, QString *error) const
{
    return ServerScratch::control(m_control, action, error);
}

PgScratchDatabase::PgScratchDatabase(const PgTestServer &server)
    : m_server(server)
    , m_name(QStringLiteral("tblcreate_scratch_")
             + QUuid::createUuid().toString(QUuid::Id128).left(16).toLower())
{
    if (!m_server.isAvailable()) {
        m_error = m_server.unavailableReason();
        return;
    }
    QString schema = readFile(m_server.schemaDirectory() + QStringLiteral("/postgresql/schema.sql"), &m_error);
    const QString rows = readFile(m_server.schemaDirectory() + QStringLiteral("/data.sql"), &m_error);
    if (!m_error.isEmpty())
        return;

    m_created = withConnection(m_server, m_server.database(), &m_error, [this](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(m_name)))
            return true;
        m_error = query.lastError().text();
        return false;
    });
    if (!m_created)
        return;
    // Both files in one go, as one transaction: the simple query protocol runs
    // a text of several statements at once.
    m_valid = withConnection(m_server, m_name, &m_error, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("BEGIN;\n") + schema + QStringLiteral("\n;\n") + rows
                       + QStringLiteral("\n;\nCOMMIT;")))
            return true;
        m_error = query.lastError().text();
        return false;
    });
}

PgScratchDatabase::~PgScratchDatabase()
{
    if (!m_created)
        return;
    QString error;
    const bool dropped = withConnection(m_server, m_server.database(), &error, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name)))
            return true;
        error = query.lastError().text();
        return false;
    });
    if (!dropped)
        qWarning("could not drop the scratch database %s: %s", qPrintable(m_name), qPrintable(error));
}

bool PgScratchDatabase::exec(const QString &statements, QString *error) const
{
    QString failure;
    const bool ok = withConnection(m_server, m_name, &failure, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (query.exec(statements))
            return true;
        failure = query.lastError().text();
        return false;
    });
    if (!ok) {
        if (error)
            *error = failure;
        else
            qWarning("statements failed on %s: %s", qPrintable(m_name), qPrintable(failure));
    }
    return ok;
}

qint64 PgScratchDatabase::count(const QString &queryText) const
{
    QString error;
    const qint64 result = withConnection(m_server, m_name, &error, [&](QSqlDatabase &db) {
        return ServerScratch::firstValue(db, queryText, &error);
    });
    if (!error.isEmpty())
        qWarning("query failed on %s: %s", qPrintable(m_name), qPrintable(error));
    return error.isEmpty() ? result : -1;
}

bool PgScratchDatabase::tableExists(const QString &name) const
{
    return tables().contains(name);
}

QStringList PgScratchDatabase::tables() const
{
    QString error;
    const QStringList names = withConnection(m_server, m_name, &error, [&](QSqlDatabase &db) {
        return ServerScratch::sortedColumn(db, QStringLiteral("SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname = 'public'"), &error);
    });
    if (!error.isEmpty())
        qWarning("could not list the tables of %s: %s", qPrintable(m_name), qPrintable(error));
    return names;
}
