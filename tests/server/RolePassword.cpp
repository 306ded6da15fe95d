/*
 * Changes the role's password through a short-lived connection, logging in with the password valid
 * at that moment. The constructor goes from the server's password to the new one and the
 * destructor goes back, both through change(), so the server object must outlive this one.
 */
#include "RolePassword.h"

#include "PgTestServer.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <libpq-fe.h>

RolePassword::RolePassword(const PgTestServer &server, QString password)
    : m_server(server)
    , m_password(std::move(password))
{
    m_changed = change(m_server.password(), m_password, &m_error);
}

RolePassword::~RolePassword()
{
    QString error;
    if (m_changed && !change(m_password, m_server.password(), &error))
        qWarning("the test role's password could not be changed back: %s", qPrintable(error));
}

bool RolePassword::change(const QString &current, const QString &next, QString *error) const
{
    const QString name = QStringLiteral("role-password:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        // The database handle and the query must be gone before removeDatabase(), which is why
        // they live in a block of their own.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(m_server.socketDirectory());
        db.setPort(m_server.port());
        db.setDatabaseName(m_server.database());
        if (!db.open(m_server.user(), current)) {
            *error = db.lastError().text();
        } else {
            // The driver's handle holds a PGconn pointer, valid only while the connection is open.
            auto *connection = *static_cast<PGconn *const *>(db.driver()->handle().constData());
            char *verifier = PQencryptPasswordConn(connection, next.toUtf8().constData(),
                                                   m_server.user().toUtf8().constData(), "scram-sha-256");
            if (!verifier) {
                *error = QString::fromUtf8(PQerrorMessage(connection));
            } else {
                // The verifier is plain ASCII without quotes, so it fits the literal as it stands,
                // and PostgreSQL stores it without hashing it again.
                QSqlQuery query(db);
                ok = query.exec(QStringLiteral("ALTER ROLE \"%1\" PASSWORD '%2'")
                                    .arg(m_server.user(), QString::fromLatin1(verifier)));
                if (!ok)
                    *error = query.lastError().text();
                PQfreemem(verifier);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
