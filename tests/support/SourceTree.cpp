/*
 * Lets a non-empty environment variable override the path compiled in.
 */
#include "SourceTree.h"

QString SourceTree::root()
{
    const QString fromEnvironment = qEnvironmentVariable("TBLCREATE_SOURCE_DIR");
    return fromEnvironment.isEmpty() ? QStringLiteral(TBLCREATE_SOURCE_DIR_FALLBACK) : fromEnvironment;
}
