/*
 * Turns a typed table name into a quoted identifier and sets it into fixed statement texts,
 * returned as lines ready for a query's statement list. The builders all quote through the same
 * function, so a name typed alike in each command reaches the same table.
 */
#include "TableStatements.h"

namespace {
// Blanks in the sense of the edit fields: every control character and the space.
bool isBlank(QChar c)
{
    return c.unicode() <= u' ';
}

QString withoutBlanksAtEnds(const QString &text)
{
    // Text of blanks alone ends the first loop with start equal to end, so the second never runs
    // and the result is empty.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}
} // namespace

QString TableStatements::tableIdentifier(const QString &typedName)
{
    QString name = withoutBlanksAtEnds(typedName);
    // Doubling comes before the outer quotes are added, or those would be doubled too: my"tab
    // becomes "my""tab".
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QStringList TableStatements::createTable(const QString &typedName)
{
    return {
        QStringLiteral("CREATE TABLE %1 (").arg(tableIdentifier(typedName)),
        QStringLiteral("SNo float, SName char(10), Grade float, MidTerm float, Final float, Attendance float)"),
    };
}

QStringList TableStatements::fillTable(const QString &typedName)
{
    // The inner join leaves out enrollments without a matching student; a student with several
    // enrollments gets a row for each.
    return {
        QStringLiteral("INSERT INTO %1 (").arg(tableIdentifier(typedName)),
        QStringLiteral("SNo, SName, Grade, MidTerm, Final, Attendance)"),
        QStringLiteral("SELECT E.SNo, S.SName, E.Grade, E.MidTerm, E.Final, E.Attendance"),
        QStringLiteral("FROM \"Enrollment\" E"),
        QStringLiteral("INNER JOIN \"Student\" S"),
        QStringLiteral("ON (E.SNo = S.SNo)"),
    };
}

QStringList TableStatements::selectTable(const QString &typedName)
{
    return {QStringLiteral("SELECT * FROM %1").arg(tableIdentifier(typedName))};
}

QStringList TableStatements::dropTable(const QString &typedName)
{
    return {QStringLiteral("DROP TABLE %1").arg(tableIdentifier(typedName))};
}
