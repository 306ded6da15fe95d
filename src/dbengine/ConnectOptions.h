#pragma once

#include <QString>

// Options as Qt's drivers take them (and ODBC connection texts):
// "key=value" pairs, or bare keys, separated by ';'. Keys are compared
// without regard to case, as ODBC and the drivers do.
class ConnectOptions
{
public:
    static bool has(const QString &options, const QString &key);
    // `options` followed by `more`, either may be empty.
    static QString joined(const QString &options, const QString &more);
};
