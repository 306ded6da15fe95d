#include "SqlText.h"

namespace {
// Index just past a quoted run starting at `start` (the opening quote), where a
// doubled closing quote stands for itself. Returns sql.size() when unterminated.
int skipQuoted(const QString &sql, int start, QChar close)
{
    int i = start + 1;
    while (i < sql.size()) {
        if (sql[i] == close) {
            if (close != QLatin1Char(']') && i + 1 < sql.size() && sql[i + 1] == close) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return int(sql.size());
}

int skipLineComment(const QString &sql, int start)
{
    const int end = int(sql.indexOf(QLatin1Char('\n'), start));
    return end < 0 ? int(sql.size()) : end + 1;
}

int skipBlockComment(const QString &sql, int start)
{
    const int end = int(sql.indexOf(QLatin1String("*/"), start + 2));
    return end < 0 ? int(sql.size()) : end + 2;
}
} // namespace

int SqlText::findEmptyDelimitedIdentifier(const QString &sql)
{
    int i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
        if (c == QLatin1Char('\'')) {
            i = skipQuoted(sql, i, c);
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            i = skipLineComment(sql, i);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            i = skipBlockComment(sql, i);
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const int end = skipQuoted(sql, i, close);
            if (end == i + 2 && sql[i + 1] == close)
                return i;
            i = end;
        } else {
            ++i;
        }
    }
    return -1;
}

QString SqlText::withoutTrailingTerminators(const QString &sql)
{
    // Just past the last character that is neither a blank, a semicolon nor
    // part of a comment; quoted runs count whole, whatever they hold.
    int end = 0;
    int i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            i = skipQuoted(sql, i, c == QLatin1Char('[') ? QLatin1Char(']') : c);
            end = i;
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            i = skipLineComment(sql, i);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            i = skipBlockComment(sql, i);
        } else {
            if (!c.isSpace() && c != QLatin1Char(';'))
                end = i + 1;
            ++i;
        }
    }
    return sql.left(end);
}

bool SqlText::containsKeyword(const QString &sql, const QString &keyword)
{
    auto isWordCharacter = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); };
    int i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            i = skipQuoted(sql, i, c == QLatin1Char('[') ? QLatin1Char(']') : c);
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            i = skipLineComment(sql, i);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            i = skipBlockComment(sql, i);
        } else if (isWordCharacter(c)) {
            int end = i;
            while (end < sql.size() && isWordCharacter(sql[end]))
                ++end;
            if (QStringView(sql).mid(i, end - i).compare(keyword, Qt::CaseInsensitive) == 0)
                return true;
            i = end;
        } else {
            ++i;
        }
    }
    return false;
}
