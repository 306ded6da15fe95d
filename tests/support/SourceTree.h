#pragma once

#include <QString>

// The project's source tree, where the tests find the demo schema and the
// demo maker: TBLCREATE_SOURCE_DIR (CTest sets it), else the tree the tests
// were built from.
class SourceTree
{
public:
    static QString root();
    static QString demoFolder() { return root() + QStringLiteral("/demo"); }
};
