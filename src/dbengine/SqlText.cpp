/*
 * Splits a statement into pieces with one small scanner, readPieces, and answers questions about
 * the text from those pieces. The scanner passes over string literals, quoted names and comments
 * whole, so a keyword or semicolon inside one is not taken for part of the statement. Each check
 * hands it a lambda that sees the pieces in order and can stop the walk early. It is no parser: it
 * knows quotes, comments and words, not grammar. Positions count UTF-16 units, as QString does.
 */
#include "SqlText.h"

#include <QRegularExpression>
#include <functional>

namespace {
// The pieces a statement is read in: what the checks below need to tell apart.
enum class Piece { StringLiteral, QuotedName, Comment, Word, Other };

// Index just past a quoted run starting at `start` (the opening quote), where a
// doubled closing quote stands for itself. Returns sql.size() when unterminated.
int skipQuoted(const QString &sql, int start, QChar close)
{
    int i = start + 1;
    while (i < sql.size()) {
        if (sql[i] == close) {
            // A doubled quote is skipped as a pair: in 'it''s' the quotes at 3 and 4 are passed
            // together and the result is 7. A bracketed name has no such doubling and ends at its
            // first closing bracket.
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
    // The line break belongs to the comment; a comment on the last line, without one, runs to the
    // end of the text.
    const int end = int(sql.indexOf(QLatin1Char('\n'), start));
    return end < 0 ? int(sql.size()) : end + 1;
}

int skipBlockComment(const QString &sql, int start)
{
    const int end = int(sql.indexOf(QLatin1String("*/"), start + 2));
    return end < 0 ? int(sql.size()) : end + 2;
}

bool isWordCharacter(QChar c)
{
    // Underscore, dollar sign and digits join a word, so ORDER_ID is one word and does not count
    // as the keyword ORDER.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

QChar closingQuote(QChar opening)
{
    return opening == QLatin1Char('[') ? QLatin1Char(']') : opening;
}

// Hands every piece of the statement, in order, to `visit` as [start, end);
// `visit` returns false to stop.
void readPieces(const QString &sql, const std::function<bool(Piece, int start, int end)> &visit)
{
    // Each piece starts where the one before ended and holds at least one character, so the loop
    // moves on and leaves no gaps. What fits no other kind comes out as Other, one character at a
    // time.
    int i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
        Piece piece = Piece::Other;
        int end = i + 1;
        if (c == QLatin1Char('\'')) {
            piece = Piece::StringLiteral;
            end = skipQuoted(sql, i, c);
        } else if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            piece = Piece::QuotedName;
            end = skipQuoted(sql, i, closingQuote(c));
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            piece = Piece::Comment;
            end = skipLineComment(sql, i);
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            piece = Piece::Comment;
            end = skipBlockComment(sql, i);
        } else if (isWordCharacter(c)) {
            piece = Piece::Word;
            while (end < sql.size() && isWordCharacter(sql[end]))
                ++end;
        }
        if (!visit(piece, i, end))
            return;
        i = end;
    }
}
} // namespace

int SqlText::findEmptyDelimitedIdentifier(const QString &sql)
{
    int found = -1;
    readPieces(sql, [&](Piece piece, int start, int end) {
        // The length alone would not do: an unterminated quote with one character after it, at the
        // end of the text, is also two long. The second character must be the closing quote.
        if (piece == Piece::QuotedName && end == start + 2 && sql[start + 1] == closingQuote(sql[start]))
            found = start;
        return found < 0;
    });
    return found;
}

QString SqlText::withoutTrailingTerminators(const QString &sql)
{
    // Just past the last piece that is neither a blank, a semicolon nor a
    // comment; quoted runs count whole, whatever they hold.
    int keep = 0;
    // The walk has to reach the end, since a semicolon or comment is trailing only if nothing else
    // follows. For "SELECT 1; -- done" keep stops at 8, just behind the 1; a text of only blanks
    // and comments leaves 0 and gives an empty string.
    readPieces(sql, [&](Piece piece, int start, int end) {
        const bool terminator = piece == Piece::Other && (sql[start].isSpace() || sql[start] == QLatin1Char(';'));
        if (piece != Piece::Comment && !terminator)
            keep = end;
        return true;
    });
    return sql.left(keep);
}

bool SqlText::containsKeyword(const QString &sql, const QString &keyword)
{
    bool found = false;
    readPieces(sql, [&](Piece piece, int start, int end) {
        // This assigns anew for each piece, so the walk must stop at the first match or the next
        // piece would overwrite it.
        found = piece == Piece::Word && QStringView(sql).mid(start, end - start).compare(keyword, Qt::CaseInsensitive) == 0;
        return !found;
    });
    return found;
}

int SqlText::findUnpassableCharacter(const QString &sql)
{
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c.isNull())
            return i;
        // A complete pair is stepped over as a whole, so a surrogate that gets past this test has
        // no partner.
        if (c.isHighSurrogate() && i + 1 < sql.size() && sql[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return i;
    }
    return -1;
}

namespace {
QString unquotedName(const QString &sql, int start, int end)
{
    const QChar close = closingQuote(sql[start]);
    // An unterminated run reaches the end of the text without a closing quote, and then only the
    // opening one is cut off. The length test keeps a lone quote from counting as its own closing
    // one.
    const bool terminated = end - start >= 2 && sql[end - 1] == close;
    QString name = sql.mid(start + 1, end - start - (terminated ? 2 : 1));
    // Mirrors skipQuoted: only the quotes that can be doubled inside a name are undone here.
    if (close != QLatin1Char(']'))
        name.replace(QString(2, close), QString(close));
    return name;
}
} // namespace

QString SqlText::delimitedNameAt(const QString &sql, int position)
{
    QString name;
    readPieces(sql, [&](Piece piece, int start, int end) {
        if (position < start)
            return false;
        if (piece == Piece::QuotedName && position < end)
            name = unquotedName(sql, start, end);
        // Goes on only while the position lies behind this piece. The quotes themselves count as
        // part of the name, since the piece includes them.
        return position >= end;
    });
    return name;
}

QStringList SqlText::names(const QString &sql)
{
    QStringList found;
    readPieces(sql, [&](Piece piece, int start, int end) {
        // A quoted name is added even if it starts with a digit; an unquoted word that does is a
        // number or the like, not a name.
        if (piece == Piece::QuotedName)
            found << unquotedName(sql, start, end);
        else if (piece == Piece::Word && !sql[start].isDigit())
            found << sql.mid(start, end - start);
        return true;
    });
    return found;
}

QString SqlText::plainSelectTable(const QString &sql)
{
    // Looks at the raw text, so a parenthesis inside a literal or quoted name also rules the
    // statement out. That errs towards a null string.
    if (sql.contains(QLatin1Char('(')))
        return {};
    static const QStringList otherClauses = {
        QStringLiteral("WHERE"),  QStringLiteral("GROUP"),     QStringLiteral("HAVING"),   QStringLiteral("ORDER"),
        QStringLiteral("LIMIT"),  QStringLiteral("OFFSET"),    QStringLiteral("DISTINCT"), QStringLiteral("UNION"),
        QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"), QStringLiteral("JOIN"),     QStringLiteral("WINDOW"),
        QStringLiteral("WITH"),   QStringLiteral("VALUES"),    QStringLiteral("INDEXED"),  QStringLiteral("FETCH"),
        QStringLiteral("FOR"),    QStringLiteral("ONLY"),      QStringLiteral("TABLESAMPLE"),
    };
    for (const QString &clause : otherClauses)
        if (containsKeyword(sql, clause))
            return {};
    // The name must be the last thing in the statement, so a second table, an alias, a schema
    // prefix or a trailing semicolon prevents a match. The back reference \2 wants a closing quote
    // exactly when there was an opening one. SELECT a, b FROM "Orders" gives "Orders" with its
    // quotes.
    static const QRegularExpression selectFromTable(
        QStringLiteral("^\\s*SELECT\\s.+\\sFROM\\s+((\"?)[A-Za-z_][A-Za-z0-9_]*\\2)\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = selectFromTable.match(sql);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString SqlText::stringLiteral(QString text)
{
    // The text is taken by value because replace() changes it in place; the caller's string stays
    // as it was.
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString SqlText::delimitedName(QString name)
{
    // The reverse of unquotedName for double quotes: a"b becomes "a""b" and is read back as a"b.
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}
