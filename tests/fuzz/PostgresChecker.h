#pragma once

#include "DatabaseChecker.h"

// A database on the PostgreSQL test server, natively or through psqlODBC.
// The server would cut a name longer than max_identifier_length bytes; the
// engine refuses such a name before any statement runs.
class PostgresChecker : public DatabaseChecker
{
public:
    explicit PostgresChecker(const NativeConnection &connection);

    Relations relations() override;
    QString userSchema() const override { return QStringLiteral("public"); }
    QString ownRefusal(const QString &name) const override;

private:
    int m_limitBytes = 0;
};
