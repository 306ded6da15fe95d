#pragma once

#include "Dialect.h"

// MariaDB and MySQL, natively and through MariaDB's ODBC driver: sessions
// that read a name in double quotes as a name (ANSI_QUOTES) and wait a
// bounded time for a table's metadata lock and for InnoDB's row locks. The
// server refuses a name longer than it keeps itself.
class MariaDbDialect : public Dialect
{
public:
    QStringList sessionSettings(const Session &session) const override;
    bool meansLockTimeout(const DriverError &error) const override;
    bool meansPasswordRefused(const DriverError &error) const override;
};
