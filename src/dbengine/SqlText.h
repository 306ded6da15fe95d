#pragma once

#include <QString>
#include <QStringList>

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

    // Position of the first character that no driver can pass on as it is, or
    // -1: a NUL (drivers end the text there) or half of a UTF-16 surrogate
    // pair (it has no UTF-8 form, so drivers drop or replace it).
    static int findUnpassableCharacter(const QString &sql);

    // The name of the delimited identifier that holds `position`, its quotes
    // removed and doubled quotes undone; a null string when `position` lies
    // outside every delimited identifier.
    static QString delimitedNameAt(const QString &sql, int position);

    // Every name in the statement as the engine reads it: delimited identifiers
    // without their quotes, and the words outside quotes, literals and comments
    // that do not start with a digit (keywords among them).
    static QStringList names(const QString &sql);

    // The table of `SELECT columns FROM table` as written there (quoted or
    // not), or a null string when the statement has any other clause (a
    // filter, a join, an order, a grouping, a limit, ...) or calls anything
    // (an aggregate makes one row of many, a subquery reads more). Only plain
    // names qualify: letters, digits and underscores.
    static QString plainSelectTable(const QString &sql);

    // `text` as an SQL string literal: in single quotes, each quote doubled.
    static QString stringLiteral(QString text);
    // `name` as a delimited identifier: in double quotes, each quote doubled.
    static QString delimitedName(QString name);
};
