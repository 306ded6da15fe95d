#pragma once

#include "DatabaseChecker.h"

// An SQLite file, natively or through the SQLite ODBC driver: names are
// compared without regard to the case of ASCII letters, and names starting
// with "sqlite_" are SQLite's own. The ODBC driver cannot pass a statement
// holding a character beyond the Basic Multilingual Plane: it keeps only
// the low byte of every UTF-16 unit of such a statement, so that a name
// would become another one (and a Hangul syllable could become a quote that
// ends it). The engine must refuse such a name on that path.
class SqliteChecker : public DatabaseChecker
{
public:
    SqliteChecker(const NativeConnection &connection, bool throughOdbc);

    Relations relations() override;
    QString userSchema() const override { return QStringLiteral("main"); }
    bool nameTaken(const QString &name) override;
    QString ownRefusal(const QString &name) const override;

private:
    bool m_throughOdbc;
};
