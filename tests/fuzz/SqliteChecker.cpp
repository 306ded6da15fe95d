/*
 * Predicts which names SQLite treats as equal, reserves or cannot receive through ODBC, and lists
 * the tables and views of the main schema.
 */
#include "SqliteChecker.h"

namespace {
// Leaves characters from U+0080 up alone, so Ä and ä stay two different names, as they do for
// SQLite.
QString asciiLower(QString text)
{
    for (QChar &c : text)
        if (c.unicode() < 128)
            c = c.toLower();
    return text;
}

// A name holding a surrogate pair: a lone one is refused before this.
bool beyondTheBasicPlane(const QString &name)
{
    for (const QChar c : name)
        if (c.isSurrogate())
            return true;
    return false;
}
} // namespace

SqliteChecker::SqliteChecker(const NativeConnection &connection, bool throughOdbc)
    : DatabaseChecker(connection)
    , m_throughOdbc(throughOdbc)
{
}

DatabaseChecker::Relations SqliteChecker::relations()
{
    return relationsOf(QStringLiteral("SELECT 'main', name FROM sqlite_master WHERE type IN ('table', 'view')"));
}

bool SqliteChecker::nameTaken(const QString &name)
{
    for (const Relation &relation : relations())
        if (asciiLower(relation.second) == asciiLower(name))
            return true;
    return false;
}

QString SqliteChecker::ownRefusal(const QString &name) const
{
    // Comes first, so that through ODBC a name made of sqlite_ and an emoji is expected to fail
    // for the character, not for the prefix.
    if (m_throughOdbc && beyondTheBasicPlane(name))
        return unpassableCharacter();
    if (asciiLower(name.left(7)) == QLatin1String("sqlite_"))
        return QStringLiteral("reserved for internal use");
    return {};
}
