/*
 * Prepares Firebird SQL by scanning its characters, without parsing the grammar. Both public
 * functions rest on one walker, which steps over quoted text and comments and reports what remains
 * through two callbacks, as positions in the text it was given. The FLOAT rewrite listens to the
 * words, the script splitter to the other characters. Each collects positions during the walk and
 * cuts or changes text only afterwards.
 */
#include "FirebirdStatementText.h"

#include <functional>

namespace {
bool startsWord(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool insideWord(QChar c)
{
    // The dollar sign continues a word but cannot start one, so RDB$DATABASE is reported as a
    // single word.
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// Where the quoted text, comment or word starting at `start` ends (one past it).
qsizetype endOfQuoted(const QString &sql, qsizetype start, QChar quote)
{
    qsizetype at = start + 1;
    while (at < sql.size()) {
        if (sql[at] == quote) {
            if (at + 1 < sql.size() && sql[at + 1] == quote) {
                at += 2; // a doubled quote stands for one
                continue;
            }
            return at + 1;
        }
        ++at;
    }
    // An unclosed quote runs to the end of the text, so the walk still ends.
    return sql.size();
}

qsizetype endOfLineComment(const QString &sql, qsizetype start)
{
    const qsizetype end = sql.indexOf(u'\n', start);
    return end < 0 ? sql.size() : end + 1;
}

qsizetype endOfBlockComment(const QString &sql, qsizetype start)
{
    const qsizetype end = sql.indexOf(QLatin1String("*/"), start + 2);
    return end < 0 ? sql.size() : end + 2;
}

// Walks the text piece by piece: `word` sees every word outside quotes,
// literals and comments, `other` every other character there.
void walk(const QString &sql, const std::function<void(qsizetype, qsizetype)> &word,
          const std::function<void(qsizetype)> &other)
{
    qsizetype at = 0;
    while (at < sql.size()) {
        const QChar c = sql[at];
        if (c == u'\'' || c == u'"') {
            at = endOfQuoted(sql, at, c);
        } else if (c == u'-' && at + 1 < sql.size() && sql[at + 1] == u'-') {
            at = endOfLineComment(sql, at);
        } else if (c == u'/' && at + 1 < sql.size() && sql[at + 1] == u'*') {
            at = endOfBlockComment(sql, at);
        } else if (startsWord(c)) {
            qsizetype end = at + 1;
            while (end < sql.size() && insideWord(sql[end]))
                ++end;
            word(at, end);
            at = end;
        } else {
            other(at);
            ++at;
        }
    }
}
} // namespace

QString FirebirdStatementText::withDoubleFloats(const QString &sql)
{
    QList<qsizetype> floats;
    walk(
        sql,
        [&](qsizetype start, qsizetype end) {
            if (sql.mid(start, end - start).compare(QLatin1String("float"), Qt::CaseInsensitive) != 0)
                return;
            qsizetype next = end;
            while (next < sql.size() && sql[next].isSpace())
                ++next;
            // FLOAT followed by a parenthesis, as in FLOAT(20), has its own precision and stays as
            // written.
            if (next >= sql.size() || sql[next] != u'(')
                floats << start;
        },
        [](qsizetype) {});
    QString result = sql;
    // Replaced from the last to the first: each replacement adds 11 characters, which would shift
    // the places still to come.
    for (auto place = floats.crbegin(); place != floats.crend(); ++place)
        result.replace(*place, 5, QStringLiteral("DOUBLE PRECISION"));
    return result;
}

QStringList FirebirdStatementText::statementsOf(const QString &script)
{
    QList<qsizetype> ends;
    walk(
        script, [](qsizetype, qsizetype) {},
        [&](qsizetype at) {
            if (script[at] == u';')
                ends << at;
        });
    // The end of the script closes the last statement, so its semicolon is optional; after "A;"
    // the ends are 1 and 2, and the empty second piece is dropped below.
    ends << script.size();
    QStringList statements;
    qsizetype start = 0;
    for (const qsizetype end : ends) {
        const QString statement = script.mid(start, end - start);
        start = end + 1;
        // Only comments and blanks: nothing to run.
        bool empty = true;
        walk(
            statement, [&](qsizetype, qsizetype) { empty = false; },
            [&](qsizetype at) { empty = empty && statement[at].isSpace(); });
        if (!empty)
            statements << statement.trimmed();
    }
    return statements;
}
