/*
 * Answers each question about a server as plain standard SQL would, so an engine's dialect
 * overrides just what its server does otherwise. An empty string, nullopt, nullptr or false here
 * means the server offers no such thing, and the caller takes the general way instead. Paging,
 * counting and column mending give working SQL built around the caller's text, and nothing is kept
 * between calls.
 */
#include "Dialect.h"

#include "SqlText.h"

#include <QCoreApplication>

namespace {
// A server's locks are held by whole transactions of other programs.
const int serverLockTimeoutMs = 10000;
} // namespace

Dialect::~Dialect() = default;

QStringList Dialect::sessionSettings(const Session &) const
{
    return {};
}

QString Dialect::transactionSettings(const Session &) const
{
    return {};
}

int Dialect::defaultLockTimeoutMs() const
{
    return serverLockTimeoutMs;
}

QString Dialect::driverLockTimeoutKey() const
{
    return {};
}

bool Dialect::meansLockTimeout(const DriverError &) const
{
    return false;
}

bool Dialect::meansSnapshotTakenAway(const DriverError &) const
{
    return false;
}

// EngineTable asks the engines' dialects in turn until one says true, so false here just passes
// the question on.
bool Dialect::meansPasswordRefused(const DriverError &) const
{
    return false;
}

bool Dialect::meansReadOnly(const DriverError &) const
{
    return false;
}

QString Dialect::identifierLimitQuery() const
{
    return {};
}

QString Dialect::othersWaitingQuery() const
{
    return {};
}

std::optional<Dialect::SnapshotStart> Dialect::snapshotStart(Connection &) const
{
    return std::nullopt;
}

std::unique_ptr<SnapshotReader> Dialect::openingReader(Connection &, const QString &) const
{
    return nullptr;
}

std::unique_ptr<SnapshotReader> Dialect::pageReader(Connection &, const QString &) const
{
    return nullptr;
}

// The line breaks keep a trailing comment from swallowing the parenthesis.
QString Dialect::pageStatement(const QString &statement, qint64 start, int count) const
{
    // One arg() call for all three: a chained one would read a "%2" inside the
    // statement (a table named t%2) as its own placeholder.
    return QStringLiteral("SELECT * FROM (\n%1\n) AS paged_result LIMIT %2 OFFSET %3")
        .arg(statement, QString::number(count), QString::number(start));
}

// Joined with + instead of arg(), so a percent sign in the statement stays as it is. The subquery
// is named because some servers refuse a derived table without an alias.
QString Dialect::countStatement(const QString &statement) const
{
    return QStringLiteral("SELECT count(*) FROM (\n") + statement + QStringLiteral("\n) AS counted_result");
}

QString Dialect::changeStampQuery() const
{
    return {};
}

bool Dialect::readsFromTheEnd(Connection &, const QString &) const
{
    return false;
}

// Empty because readsFromTheEnd() says no, not because the result has no rows.
std::vector<ResultRow> Dialect::lastRowsFromTheEnd(Connection &, const QString &, int) const
{
    return {};
}

std::unique_ptr<Dialect::ReadScope> Dialect::repeatedPasses(Connection &) const
{
    return nullptr;
}

bool Dialect::namesIgnoreCase() const
{
    return false;
}

bool Dialect::undoesTableCreation() const
{
    return false;
}

// For column "ID", an existing "Id" is renamed to id; without such a match, id is added with its
// type. Table and type enter the statement unquoted, so they must already be valid SQL.
QString Dialect::columnMending(const QString &table, const QString &column, const QString &type,
                               const QStringList &existing) const
{
    const QString folded = column.toLower();
    for (const QString &present : existing)
        if (present.compare(folded, Qt::CaseInsensitive) == 0)
            return QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" RENAME COLUMN ")
                + SqlText::delimitedName(present) + QStringLiteral(" TO ") + folded + QLatin1Char(';');
    return QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN ") + folded + QLatin1Char(' ') + type
        + QLatin1Char(';');
}

// The context is spelled out because this class has no tr() of its own.
QString Dialect::writeRightsMending(Connection &, const QString &) const
{
    return QCoreApplication::translate("Dialect", "(give the alias's user the right to create and drop tables)");
}
