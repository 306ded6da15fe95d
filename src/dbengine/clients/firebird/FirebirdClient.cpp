#include "FirebirdClient.h"

#include "DbError.h"
#include "FirebirdStatementText.h"
#include "FirebirdStatus.h"
#include "FirebirdTransaction.h"
#include "SqlText.h"
#include "dialects/firebird/FirebirdDialect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

namespace {
// The failures after which the attachment is gone.
const ISC_STATUS lostAttachmentCodes[] = {isc_network_error, isc_shutdown, isc_att_shutdown, isc_conn_lost};

// The driver's attachment (a copy of its handle names the same one); 0 when
// the connection is not open.
isc_db_handle attachmentOf(QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return 0;
    const QVariant handle = db.driver()->handle();
    // Qt hands it over as the integer type the handle is (FB_API_HANDLE).
    if (handle.metaType() != QMetaType::fromType<isc_db_handle>())
        return 0;
    return *static_cast<const isc_db_handle *>(handle.constData());
}

// Qt's driver passes on the SQLCODE of a failure: -902 stands for a lost or
// refused attachment, after which the connection is made anew.
const QString lostAttachmentSqlCode = QStringLiteral("-902");
} // namespace

QString FirebirdClient::qtDriver() const
{
    return QStringLiteral("QIBASE");
}

std::unique_ptr<Dialect> FirebirdClient::nativeDialect() const
{
    return std::make_unique<FirebirdDialect>();
}

// Without a server the database is a file, read from the configuration
// file's folder as SQLite's; on a server it is the server's path or alias.
QString FirebirdClient::resolvedDatabase(const AliasSettings &settings, const QString &configFolder) const
{
    if (!settings.host.isEmpty() || !QDir::isRelativePath(settings.database))
        return settings.database;
    return QDir(configFolder).absoluteFilePath(settings.database);
}

void FirebirdClient::prepareLogin(QSqlDatabase &db, const AliasSettings &settings, const QString &database) const
{
    if (settings.host.isEmpty() && !QFileInfo(database).isFile())
        throw DbError(tr("database file %1 does not exist").arg(database), settings.name);
    Client::prepareLogin(db, settings, database);
    // Names and rows in Hangul: the attachment's character set is UTF-8 unless the alias says.
    if (!settings.options.contains(QLatin1String("ISC_DPB_LC_CTYPE"), Qt::CaseInsensitive))
        db.setConnectOptions(settings.options.isEmpty()
                                 ? QStringLiteral("ISC_DPB_LC_CTYPE=UTF8")
                                 : settings.options + QStringLiteral(";ISC_DPB_LC_CTYPE=UTF8"));
}

// Firebird's own tools take the password from the environment.
QString FirebirdClient::storedPassword() const
{
    return qEnvironmentVariable("ISC_PASSWORD");
}

// As the alias's (or the login dialog's) user, else ISC_USER as for Firebird's
// own tools; on the embedded engine the user's rights apply, no password.
Client::LoginAttempt FirebirdClient::logIn(QSqlDatabase &db, const AliasSettings &settings, const QString &user,
                                           const QString &password)
{
    m_lost = false;
    m_lockTimeoutSeconds = settings.lockTimeoutSeconds > 0 ? settings.lockTimeoutSeconds
                                                           : FirebirdDialect().defaultLockTimeoutMs() / 1000;
    if (db.open(user.isEmpty() ? qEnvironmentVariable("ISC_USER") : user, password))
        return {};
    const DriverError error = errorOf(db.lastError());
    const bool refused = FirebirdDialect().meansPasswordRefused(error);
    return {error.text, refused && !settings.host.isEmpty(), refused && !password.isEmpty()};
}

bool FirebirdClient::isAlive(QSqlDatabase &db) const
{
    return !m_lost && attachmentOf(db) != 0;
}

// A name is kept in UNICODE_FSS, three bytes a character at most: a character
// beyond U+FFFF fails there ("Malformed string"), in rows it is kept.
qsizetype FirebirdClient::unpassableCharacterAt(QSqlDatabase &, const QString &statement) const
{
    for (qsizetype at = 0; at + 1 < statement.size(); ++at)
        if (statement[at].isHighSurrogate() && statement[at + 1].isLowSurrogate()
            && !SqlText::delimitedNameAt(statement, int(at)).isNull())
            return at;
    return -1;
}

std::optional<DriverError> FirebirdClient::execute(QSqlDatabase &db, const QString &statement,
                                                   const std::function<void()> &)
{
    const isc_db_handle attachment = attachmentOf(db);
    if (!attachment)
        return DriverError{tr("the connection to the database is closed"), {}, {}};
    FirebirdTransaction transaction(attachment, FirebirdTransaction::writingParameters(m_lockTimeoutSeconds));
    if (transaction.startFailure())
        return transaction.startFailure();
    if (std::optional<DriverError> failure =
            transaction.execute(FirebirdStatementText::withDoubleFloats(statement).toUtf8()))
        return failure;
    return transaction.commit();
}

void FirebirdClient::statementFailed(const DriverError &error)
{
    if (error.nativeCode == lostAttachmentSqlCode)
        m_lost = true;
    for (const ISC_STATUS code : lostAttachmentCodes)
        if (error.nativeCode == QString::number(code))
            m_lost = true;
}

// A new database in UTF-8, as the embedded engine's user (ISC_USER, or the
// system's name for the user), and the script's statements, each committed.
bool FirebirdClient::createDatabaseFile(const QString &path, const QByteArray &script, QString *error) const
{
    if (QFileInfo::exists(path)) {
        *error = tr("%1 already exists; it is left as it is").arg(path);
        return false;
    }
    const QString creation = QStringLiteral("CREATE DATABASE %1 PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8")
                                 .arg(SqlText::stringLiteral(path));
    const QByteArray creationText = creation.toUtf8();
    isc_db_handle attachment = 0;
    isc_tr_handle none = 0;
    FirebirdStatus status;
    if (isc_dsql_execute_immediate(status.vector(), &attachment, &none, 0, creationText.constData(), 3, nullptr)) {
        *error = status.error().text;
        return false;
    }
    std::optional<DriverError> failure;
    for (const QString &statement : FirebirdStatementText::statementsOf(QString::fromUtf8(script))) {
        // Every statement is committed on its own; a script's COMMIT (isql's) is one already.
        if (statement.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0)
            continue;
        FirebirdTransaction transaction(attachment, FirebirdTransaction::writingParameters(1));
        failure = transaction.startFailure();
        if (!failure)
            failure = transaction.execute(FirebirdStatementText::withDoubleFloats(statement).toUtf8());
        if (!failure)
            failure = transaction.commit();
        if (failure) {
            failure->text = statement + QLatin1Char('\n') + failure->text;
            break;
        }
    }
    FirebirdStatus detach;
    isc_detach_database(detach.vector(), &attachment);
    if (!failure)
        return true;
    *error = failure->text;
    QFile::remove(path);
    return false;
}
