/*
 * Creates a randomly named database on a test server, fills it with the demo files and drops it on
 * destruction. Creating and dropping go through the server's own connection, while exec(), count()
 * and tables() each open a short-lived connection to the scratch database itself. The server's
 * description decides whether a text is sent whole or split into statements.
 */
#include "ServerScratchDatabase.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

namespace {
// `error` is written only on failure, so one unreadable file stays reported even when later files
// are read well.
QString readFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

// The statements of a text, one each, with their leading comment lines left out.
QStringList statementsOf(const QString &text)
{
    // A ';' ends a statement only if nothing but blanks or a comment follows it on the line:
    // "VALUES ('a;b'); -- row" is cut after the bracket, not inside the quotes.
    static const QRegularExpression end(QStringLiteral(";[ \\t]*(--[^\\n]*)?\\n"));
    QStringList statements;
    // The added newline lets a final ';' at the very end of the text match as well.
    for (const QString &part : QString(text + QLatin1Char('\n')).split(end, Qt::SkipEmptyParts)) {
        QString statement = part.trimmed();
        // Each pass drops one line: "-- a\n-- b\nSELECT 1" becomes "SELECT 1". A part made only of
        // comments ends up empty and is left out.
        while (statement.startsWith(QLatin1String("--")))
            statement = statement.section(QLatin1Char('\n'), 1).trimmed();
        if (!statement.isEmpty())
            statements << statement;
    }
    return statements;
}
} // namespace

// The name has 18 fixed characters and 16 hex digits, 34 in all, within both servers' limits.
// Being lower case and free of hyphens, it can go into the SQL patterns unquoted.
ServerScratchDatabase::ServerScratchDatabase(ScratchServer server)
    : m_server(std::move(server))
    , m_name(QStringLiteral("tblcreate_scratch_") + QUuid::createUuid().toString(QUuid::Id128).left(16).toLower())
{
    if (!m_server.unavailableReason.isEmpty()) {
        setError(m_server.unavailableReason);
        return;
    }
    QString error;
    QStringList demo;
    for (const QString &file : std::as_const(m_server.demoFiles))
        demo << readFile(file, &error);
    // m_created is separate from validity: if loading the demo fails, the object is invalid but
    // the database exists, and the destructor must still drop it.
    if (error.isEmpty())
        m_created = runOnServer(m_server.createDatabase, &error);
    // Schema and rows in one text: on a server that takes a text whole, one transaction.
    if (m_created && exec(demo.join(QStringLiteral("\n;\n")), &error))
        setMade();
    setError(error);
}

// A session that is just ending can still be counted in the database
// while it can no longer be ended for the drop (PostgreSQL then refuses
// it): the drop is tried again until that session has gone.
ServerScratchDatabase::~ServerScratchDatabase()
{
    if (!m_created)
        return;
    QString error;
    const QDeadlineTimer deadline(30000);
    // At least one attempt is made, then one about every 100 ms until 30 seconds have passed;
    // after that the database is left behind with a warning.
    while (!runOnServer(m_server.dropDatabase, &error)) {
        if (deadline.hasExpired()) {
            qWarning("could not drop the scratch database %s: %s", qPrintable(m_name), qPrintable(error));
            return;
        }
        QThread::msleep(100);
    }
}

bool ServerScratchDatabase::runOnServer(const QString &statementPattern, QString *error) const
{
    // The scratch database does not exist before its creation, and PostgreSQL refuses to drop the
    // database a session is connected to, so this connects to the server's own one.
    return m_server.connection.run(error, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (query.exec(statementPattern.arg(m_name)))
            return true;
        *error = query.lastError().text();
        return false;
    });
}

bool ServerScratchDatabase::exec(const QString &statements, QString *error) const
{
    QString failure;
    const bool ok = nativeConnection().run(&failure, [&](QSqlDatabase &db) { return execOn(db, statements, &failure); });
    if (!ok) {
        if (error)
            *error = failure;
        else
            qWarning("statements failed on %s: %s", qPrintable(m_name), qPrintable(failure));
    }
    return ok;
}

bool ServerScratchDatabase::execOn(QSqlDatabase &db, const QString &statements, QString *error) const
{
    QSqlQuery query(db);
    const QStringList each = m_server.oneStatementPerCall ? statementsOf(statements) : QStringList{statements};
    for (const QString &statement : each) {
        // Stops at the first failure. When statements are sent one by one, those before it are not
        // undone here.
        if (!query.exec(statement)) {
            *error = query.lastError().text();
            // Names the failing statement, cut to 200 characters; a text sent whole would only
            // repeat the script.
            if (m_server.oneStatementPerCall)
                *error += QStringLiteral(" in: ") + statement.left(200);
            return false;
        }
    }
    return true;
}

qint64 ServerScratchDatabase::count(const QString &queryText) const
{
    QString error;
    const qint64 result = nativeConnection().run(&error, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        if (query.exec(queryText) && query.next())
            return query.value(0).toLongLong();
        error = query.lastError().text();
        return qint64(-1);
    });
    if (!error.isEmpty())
        qWarning("query failed on %s: %s", qPrintable(m_name), qPrintable(error));
    // When it cannot connect, run() returns a default qint64, 0, which would pass for a real
    // count; the error text turns it into -1.
    return error.isEmpty() ? result : -1;
}

QStringList ServerScratchDatabase::tables() const
{
    QString error;
    QStringList names = nativeConnection().run(&error, [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        QStringList found;
        if (!query.exec(m_server.tablesQuery))
            error = query.lastError().text();
        while (query.next())
            found << query.value(0).toString();
        return found;
    });
    if (!error.isEmpty())
        qWarning("could not list the tables of %s: %s", qPrintable(m_name), qPrintable(error));
    // Sorted here, so the order does not depend on the server's collation. After a failure the
    // list is empty, and tableExists() then answers false.
    names.sort();
    return names;
}
