#pragma once

#include <QString>
#include <QStringList>

// What Firebird reads otherwise than the other engines, in a statement's text.
class FirebirdStatementText
{
public:
    // `sql` with each FLOAT type spelled DOUBLE PRECISION. Firebird's FLOAT
    // has 4 bytes (20240001 becomes 20240000), every other engine's 8. FLOAT
    // is a reserved word there, so outside quotes, literals and comments it
    // can only be the type; FLOAT(p) is left as written.
    static QString withDoubleFloats(const QString &sql);
    // The statements of a script, split at the semicolons outside quotes,
    // literals and comments; blank ones left out.
    static QStringList statementsOf(const QString &script);
};
