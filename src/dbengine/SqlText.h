#pragma once

#include <QString>

// Small lexical checks on statement texts that the engine makes before a
// driver sees them.
class SqlText
{
public:
    // Position of the first zero-length delimited identifier ("" , `` or [])
    // outside string literals and comments, or -1. SQLite accepts such names
    // and makes nameless tables; standard SQL refuses them, and so do we.
    static int findEmptyDelimitedIdentifier(const QString &sql);

    // The statement without trailing blanks, line breaks, semicolons and
    // comments, so that it can stand inside a subquery.
    static QString withoutTrailingTerminators(const QString &sql);

    // Whether `keyword` stands in the statement as a word of its own, outside
    // string literals, quoted names and comments (case-insensitive).
    static bool containsKeyword(const QString &sql, const QString &keyword);
};
