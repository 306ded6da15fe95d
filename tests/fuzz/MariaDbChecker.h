#pragma once

#include "DatabaseChecker.h"

// A database on the MariaDB test server, natively or through MariaDB's ODBC
// driver (ANSI_QUOTES on the checker's connection, as on the engine's).
// MariaDB refuses a name itself when it holds a character beyond the Basic
// Multilingual Plane, when it is longer than 64 characters or ends in a
// blank, and when the file of the table would have a name longer than the
// file system allows. MariaDB's ODBC driver cannot pass a UTF-16 unit whose
// low byte is 0xD8-0xDB, and the engine refuses such a name there first.
class MariaDbChecker : public DatabaseChecker
{
public:
    MariaDbChecker(const NativeConnection &connection, bool throughOdbc);

    Relations relations() override;
    QString userSchema() const override { return m_database; }
    QString ownRefusal(const QString &name) const override;

private:
    QString m_database;
    bool m_throughOdbc;
};
