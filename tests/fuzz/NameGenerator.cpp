/*
 * Builds table names from one seeded random stream. A call to next() either takes a special name
 * or joins one to six pieces, and may then put blanks in front, behind or both. Every choice draws
 * from the same generator, so adding, removing or reordering a draw or a list entry can change the
 * names a seed gives from there on.
 */
#include "NameGenerator.h"

#include <QStringList>

namespace {
const QStringList catalogNames{
    "pg_class", "pg_type", "pg_tables", "pg_settings", "pg_namespace", "pg_attribute", "pg_proc", "pg_index",
    "pg_views", "pg_roles", "pg_user", "pg_database", "pg_stat_activity", "pg_locks", "pg_indexes",
    "pg_constraint", "pg_depend", "pg_description", "pg_am", "pg_trigger", "information_schema", "sqlite_master",
    "sqlite_schema", "sqlite_sequence", "sqlite_temp_master"};
const QStringList demoNames{"student", "Student", "STUDENT", "Enrollment", "enrollment", "paged_result",
                            "counted_result"};
const QStringList marks{"\"", "\"\"", "'", "`", "[", "]", "(", ")", ";", "--", "/*", "*/", "%1", "%2", "%3",
                        "%L1", "%%", "%n", "\\", "$$", "$1", ".", ",", "\" ; DROP TABLE student; --", "E'", "U&\""};
// The order matters: blanks() draws from the first four only, so the ideographic space and the
// no-break space reach a name through piece() alone.
const QStringList blankCharacters{" ", "\t", "\n", "\r", QString(QChar(0x3000)), QString(QChar(0x00A0))};
} // namespace

NameGenerator::NameGenerator(quint64 seed)
    : m_random(seed)
{
}

QString NameGenerator::next()
{
    // Never ends up empty, since every piece and special name has at least one character, but it
    // can consist of blanks alone.
    QString name;
    if (chance(12)) {
        name = specialName();
    } else {
        const int pieces = 1 + below(6);
        for (int i = 0; i < pieces; ++i)
            name += piece();
    }
    if (chance(15))
        name = blanks() + name;
    if (chance(15))
        name += blanks();
    return name;
}

QString NameGenerator::piece()
{
    // The case labels are weights: of twelve equal draws, three give Hangul, two a word, two a
    // mark and one each of the rest.
    switch (below(12)) {
    case 0:
    case 1:
    case 2: {
        QString hangul;
        for (int i = 1 + below(6); i > 0; --i)
            hangul += QChar(0xAC00 + below(0xD7A4 - 0xAC00));
        return hangul;
    }
    case 3:
    case 4: {
        static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
        QString word;
        for (int i = 1 + below(8); i > 0; --i)
            word += letters[below(int(letters.size()))];
        return word;
    }
    case 5:
    case 6:
        return marks[below(int(marks.size()))];
    case 7:
        return QString(QChar(below(100) < 90 ? 1 + below(31) : 0x7f));
    case 8:
        // Half NUL, a quarter high and a quarter low surrogates; a high one followed by a low one
        // from the next piece makes a valid pair.
        return chance(50) ? QString(QChar(0)) : QString(QChar(chance(50) ? 0xD800 + below(0x400) : 0xDC00 + below(0x400)));
    case 9: {
        const char32_t emoji = 0x1F300 + char32_t(below(0x300));
        return QString::fromUcs4(&emoji, 1);
    }
    case 10:
        return blankCharacters[below(int(blankCharacters.size()))];
    default:
        return QString::number(below(1000));
    }
}

// Whole names that stand for a case of their own.
QString NameGenerator::specialName()
{
    switch (below(6)) {
    case 0:
        return catalogNames[below(int(catalogNames.size()))];
    case 1:
        return demoNames[below(int(demoNames.size()))];
    case 2: {
        // Around 63 bytes, PostgreSQL's usual limit: 20 to 22 syllables of 3 bytes and a few ASCII letters.
        QString name(20 + below(3), QChar(0xD559));
        // Gives 60 to 69 bytes: 20 syllables alone are 60, 21 are exactly 63, and 22 with three
        // letters are 69.
        return name + QString(below(4), QLatin1Char('x'));
    }
    case 3:
        return QStringLiteral("sqlite_") + piece();
    case 4:
        return QString(1000 + below(5000), QChar(0xC131));
    default:
        return catalogNames[below(int(catalogNames.size()))].toUpper();
    }
}

QString NameGenerator::blanks()
{
    QString text;
    for (int i = 1 + below(3); i > 0; --i)
        text += blankCharacters[below(4)]; // the ones the edits treat as blanks
    return text;
}
