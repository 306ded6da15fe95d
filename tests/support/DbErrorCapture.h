#pragma once

#include "DbError.h"

#include <QString>
#include <optional>

// Runs `work` and returns the DbError it raised, or nothing when it raised none.
template <class Work>
std::optional<DbError> dbErrorFrom(Work &&work)
{
    try {
        work();
    } catch (const DbError &error) {
        return error;
    }
    return std::nullopt;
}

// For failure messages: what the error said, or that there was none.
inline QString describe(const std::optional<DbError> &error)
{
    return error ? QStringLiteral("message: %1\nstatement: %2").arg(error->message(), error->statement())
                 : QStringLiteral("no DbError was raised");
}
