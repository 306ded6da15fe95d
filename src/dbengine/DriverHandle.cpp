/*
 * Takes the native pointer out of the QVariant in which Qt's driver or result hands it over,
 * giving nullptr where there is none.
 */
#include "DriverHandle.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlResult>
#include <QVariant>

namespace {
void *unwrap(const QVariant &handle, const char *typeName)
{
    if (!handle.isValid() || (typeName && qstrcmp(handle.typeName(), typeName) != 0))
        return nullptr;
    // The variant's data is the place where the handle is stored, hence the one extra dereference.
    return *static_cast<void *const *>(handle.constData());
}
} // namespace

void *DriverHandle::of(const QSqlDatabase &db, const char *typeName)
{
    return db.driver() ? unwrap(db.driver()->handle(), typeName) : nullptr;
}

void *DriverHandle::of(const QSqlQuery &query)
{
    return query.result() ? unwrap(query.result()->handle(), nullptr) : nullptr;
}
