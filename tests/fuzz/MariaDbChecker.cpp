#include "MariaDbChecker.h"

namespace {
// MariaDB keeps names to 64 characters.
const int nameCharacters = 64;
// A table's files are its name spelt for the file system with ".frm" or
// ".ibd" after it, in a file name of at most 255 bytes.
const int fileNameBytes = 255 - 4;

// How many bytes MariaDB's spelling of a name for the file system takes:
// ASCII letters, digits and '_' stay as they are; every other character
// becomes '@' and four hexadecimal digits. (Some letters beyond ASCII take
// three bytes instead; the fuzzer makes none of them.)
int fileNameLength(const QList<uint> &characters)
{
    int bytes = 0;
    for (const uint c : characters) {
        const bool kept = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        bytes += kept ? 1 : 5;
    }
    return bytes;
}

bool endsInBlank(const QList<uint> &characters)
{
    return !characters.isEmpty() && (characters.last() == ' ' || (characters.last() >= '\t' && characters.last() <= '\r'));
}
} // namespace

MariaDbChecker::MariaDbChecker(const NativeConnection &connection, bool throughOdbc)
    : DatabaseChecker(connection)
    , m_database(connection.database)
    , m_throughOdbc(throughOdbc)
{
}

// The user's database and the run's own (haksa_test); other tests' scratch
// databases may change meanwhile and are left out.
DatabaseChecker::Relations MariaDbChecker::relations()
{
    return relationsOf(QStringLiteral(
        "SELECT table_schema, table_name FROM information_schema.tables WHERE table_schema = DATABASE() "
        "OR (table_schema NOT IN ('information_schema', 'performance_schema') "
        "AND table_schema NOT LIKE 'tblcreate\\_scratch\\_%')"));
}


QString MariaDbChecker::ownRefusal(const QString &name) const
{
    if (m_throughOdbc)
        for (const QChar c : name)
            if ((c.unicode() & 0xFC) == 0xD8)
                return unpassableCharacter();
    const QList<uint> characters = name.toUcs4();
    for (const uint c : characters)
        if (c > 0xFFFF)
            return QStringLiteral("Invalid utf8mb4 character string");
    if (characters.size() > nameCharacters || endsInBlank(characters))
        return QStringLiteral("Incorrect table name");
    if (fileNameLength(characters) > fileNameBytes)
        return QStringLiteral("File name too long");
    return {};
}
