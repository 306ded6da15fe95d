#include "Dialect.h"

#include "ResultSet.h"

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

bool Dialect::meansPasswordRefused(const DriverError &) const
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

QString Dialect::pageStatement(const QString &statement, qint64 start, int count) const
{
    return ResultSet::pageStatement(statement, start, count);
}

QString Dialect::changeStampQuery() const
{
    return {};
}

bool Dialect::readsFromTheEnd(Connection &, const QString &) const
{
    return false;
}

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

QString Dialect::writeRightsMending(Connection &, const QString &) const
{
    return QCoreApplication::translate("Dialect", "(give the alias's user the right to create and drop tables)");
}
