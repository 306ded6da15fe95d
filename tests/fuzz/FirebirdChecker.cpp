#include "FirebirdChecker.h"

#include <QSqlQuery>

FirebirdChecker::FirebirdChecker(const NativeConnection &connection)
    : DatabaseChecker(connection)
{
    QSqlQuery query(db());
    if (query.exec(QStringLiteral("SELECT RDB$CHARACTER_LENGTH FROM RDB$FIELDS "
                                  "WHERE RDB$FIELD_NAME = 'RDB$RELATION_NAME'"))
        && query.next())
        m_limitBytes = query.value(0).toInt();
}

// The catalog's names are padded with blanks to their column's length.
DatabaseChecker::Relations FirebirdChecker::relations()
{
    return relationsOf(QStringLiteral("SELECT '', TRIM(TRAILING FROM RDB$RELATION_NAME) FROM RDB$RELATIONS"));
}

// In the engine's order: a name's length first, then what the driver cannot pass.
QString FirebirdChecker::ownRefusal(const QString &name) const
{
    if (m_limitBytes > 0 && name.toUtf8().size() > m_limitBytes)
        return QStringLiteral("bytes long");
    for (const uint c : name.toUcs4())
        if (c > 0xFFFF)
            return unpassableCharacter();
    return {};
}

QString FirebirdChecker::reference(const Relation &table) const
{
    return quoted(table.second);
}
