#include "FirebirdDialect.h"

#include "Connection.h"
#include "DbError.h"
#include "SqlText.h"

#include <QSqlQuery>

namespace {
// isc_lock_timeout, isc_lock_conflict (a wait that gave up, or none allowed), isc_deadlock.
const QStringList lockCodes = {QStringLiteral("335544510"), QStringLiteral("335544345"),
                               QStringLiteral("335544336")};
// isc_login
const QString loginCode = QStringLiteral("335544472");
} // namespace

bool FirebirdDialect::meansLockTimeout(const DriverError &error) const
{
    return lockCodes.contains(error.nativeCode);
}

// Qt's driver passes no error code of a failed login on, only the words.
bool FirebirdDialect::meansPasswordRefused(const DriverError &error) const
{
    return error.nativeCode == loginCode
        || error.text.contains(QLatin1String("user name and password are not defined"), Qt::CaseInsensitive);
}

// The length of the catalog's name columns: 31 on Firebird 3 (bytes, as its
// UNICODE_FSS names are counted), 63 characters from Firebird 4 on, where
// counting them as bytes refuses some names the server would keep, never one
// it would refuse.
QString FirebirdDialect::identifierLimitQuery() const
{
    return QStringLiteral("SELECT RDB$CHARACTER_LENGTH FROM RDB$FIELDS WHERE RDB$FIELD_NAME = 'RDB$RELATION_NAME'");
}

// Firebird has no LIMIT. One arg() call for all three, as in the default.
QString FirebirdDialect::pageStatement(const QString &statement, qint64 start, int count) const
{
    return QStringLiteral("SELECT * FROM (\n%1\n) AS paged_result OFFSET %3 ROWS FETCH NEXT %2 ROWS ONLY")
        .arg(statement, QString::number(count), QString::number(start));
}

// Firebird renames a column with ALTER COLUMN … TO and adds one without the
// word COLUMN; its FLOAT has 4 bytes, so a float column is DOUBLE PRECISION,
// as the engine creates it.
QString FirebirdDialect::columnMending(const QString &table, const QString &column, const QString &type,
                                       const QStringList &existing) const
{
    const QString folded = column.toLower();
    for (const QString &present : existing)
        if (present.compare(folded, Qt::CaseInsensitive) == 0)
            return QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ALTER COLUMN ")
                + SqlText::delimitedName(present) + QStringLiteral(" TO ") + folded + QLatin1Char(';');
    const QString storedType =
        type.compare(QLatin1String("float"), Qt::CaseInsensitive) == 0 ? QStringLiteral("DOUBLE PRECISION") : type;
    return QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD ") + folded + QLatin1Char(' ') + storedType
        + QLatin1Char(';');
}

QString FirebirdDialect::writeRightsMending(Connection &connection, const QString &) const
{
    QString user;
    try {
        QSqlQuery query = connection.select(QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE"));
        if (query.next())
            user = query.value(0).toString().trimmed();
        query.finish();
    } catch (const DbError &) {
    }
    if (user.isEmpty())
        user = connection.settings().user;
    const QString grantee = SqlText::delimitedName(user);
    return QStringLiteral("GRANT CREATE TABLE TO USER %1; GRANT ALTER ANY TABLE TO USER %1; "
                          "GRANT DROP ANY TABLE TO USER %1;")
        .arg(grantee);
}
