#include "SqliteDialect.h"

#include "Connection.h"
#include "DbError.h"
#include "PositionIndex.h"
#include "ResultSet.h"
#include "SqlText.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace {
// SQLite's writers take turns quickly.
const int lockTimeoutMs = 5000;
// SQLITE_BUSY, the primary code of its extended forms (also through ODBC).
const int busyCode = 5;
// SQLite maps at most this much of a file; beyond it, it reads as usual.
const qint64 mappedReadLimit = qint64(2) * 1024 * 1024 * 1024;

void run(Connection &connection, const QString &statement)
{
    connection.select(statement).finish();
}

// An unordered query that SQLite answers by one pass over one table (or
// index) gives its rows in that table's order, and SQLite can walk the same
// table backwards.
bool isPlainTableScan(Connection &connection, const QString &statement)
{
    if (SqlText::containsKeyword(statement, QStringLiteral("ORDER")))
        return false;
    QSqlQuery plan = connection.select(QStringLiteral("EXPLAIN QUERY PLAN ") + connection.dialect().pageStatement(statement, 0, 1));
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toString();
    plan.finish();
    static const QRegularExpression tableScan(QStringLiteral("^SCAN \\S+$"));
    return steps.size() == 1 && tableScan.match(steps.first()).hasMatch();
}

// While it lives, SQLite reads the file through a memory mapping, which makes
// repeated full passes (a count, then a far page) much cheaper; the mapping
// goes again afterwards, so it costs no memory once the work is done.
class MappedReads : public Dialect::ReadScope
{
public:
    explicit MappedReads(Connection &connection)
        : m_connection(connection)
    {
        run(m_connection, QStringLiteral("PRAGMA mmap_size = %1").arg(mappedReadLimit));
    }
    ~MappedReads() override
    {
        try {
            run(m_connection, QStringLiteral("PRAGMA mmap_size = 0"));
        } catch (const DbError &) {
            // the connection is gone, and the mapping with it
        }
    }

private:
    Connection &m_connection;
};
} // namespace

// Also through ODBC, whose SQLite driver retries by its own Timeout as well
// (see driverLockTimeoutKey).
QStringList SqliteDialect::sessionSettings(const Session &session) const
{
    return {QStringLiteral("PRAGMA busy_timeout = ") + QString::number(session.lockTimeoutMs)};
}

int SqliteDialect::defaultLockTimeoutMs() const
{
    return lockTimeoutMs;
}

QString SqliteDialect::driverLockTimeoutKey() const
{
    return QStringLiteral("Timeout");
}

bool SqliteDialect::meansLockTimeout(const DriverError &error) const
{
    bool ok = false;
    const int code = error.nativeCode.toInt(&ok);
    return ok && (code & 0xff) == busyCode;
}

// In rollback-journal mode a reader's shared lock keeps every writer out.
// The drivers begin a deferred transaction: the snapshot is taken at its
// first read.
std::optional<Dialect::SnapshotStart> SqliteDialect::snapshotStart(Connection &connection) const
{
    QSqlQuery mode = connection.select(QStringLiteral("PRAGMA journal_mode"));
    const bool wal = mode.next() && mode.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    mode.finish();
    if (!wal)
        return std::nullopt;
    return SnapshotStart{};
}

std::unique_ptr<SnapshotReader> SqliteDialect::pageReader(Connection &connection, const QString &statement) const
{
    return PositionIndex::forPlainTableScan(connection, statement);
}

bool SqliteDialect::readsFromTheEnd(Connection &connection, const QString &statement) const
{
    return isPlainTableScan(connection, statement);
}

// Rowids are stable keys: a file that no other session changed keeps every
// row's place. data_version changes when another connection commits.
QString SqliteDialect::changeStampQuery() const
{
    return QStringLiteral("PRAGMA data_version");
}

// A setting of the connection, not a write: select() leaves a held snapshot alone.
std::vector<ResultRow> SqliteDialect::lastRowsFromTheEnd(Connection &connection, const QString &statement,
                                                         int count) const
{
    run(connection, QStringLiteral("PRAGMA reverse_unordered_selects = 1"));
    std::vector<ResultRow> rows;
    try {
        QSqlQuery query = connection.select(pageStatement(statement, 0, count));
        rows = ResultSet::readRows(connection, query, query.record().count());
        query.finish();
    } catch (...) {
        run(connection, QStringLiteral("PRAGMA reverse_unordered_selects = 0"));
        throw;
    }
    run(connection, QStringLiteral("PRAGMA reverse_unordered_selects = 0"));
    std::reverse(rows.begin(), rows.end());
    return rows;
}

std::unique_ptr<Dialect::ReadScope> SqliteDialect::repeatedPasses(Connection &connection) const
{
    return std::make_unique<MappedReads>(connection);
}

bool SqliteDialect::namesIgnoreCase() const
{
    return true;
}

bool SqliteDialect::undoesTableCreation() const
{
    return true;
}

QString SqliteDialect::writeRightsMending(Connection &connection, const QString &) const
{
    const AliasSettings &settings = connection.settings();
    if (settings.options.contains(QLatin1String("QSQLITE_OPEN_READONLY")))
        return QCoreApplication::translate("SqliteDialect", "(remove QSQLITE_OPEN_READONLY from the options of [%1] in %2)")
            .arg(settings.name, settings.configFile);
    return QCoreApplication::translate("SqliteDialect", "(make %1 and its folder writable for this user)")
        .arg(settings.database);
}
