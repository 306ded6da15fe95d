#pragma once

#include "DatabaseChecker.h"

// A Firebird database, an embedded file or one on the test server. Firebird 3
// keeps names of at most 31 bytes in UNICODE_FSS, which has no character
// beyond U+FFFF; the engine refuses such names before any statement runs.
// Firebird has no schemas: a table is named by its name alone.
class FirebirdChecker : public DatabaseChecker
{
public:
    explicit FirebirdChecker(const NativeConnection &connection);

    Relations relations() override;
    QString userSchema() const override { return {}; }
    QString ownRefusal(const QString &name) const override;

protected:
    QString reference(const Relation &table) const override;

private:
    int m_limitBytes = 0;
};
