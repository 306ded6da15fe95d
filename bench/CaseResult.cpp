/*
 * Builds a case's report name and looks up its figures by key.
 */
#include "CaseResult.h"

QString CaseResult::name() const
{
    const QString size = label == QLatin1String("1") ? QStringLiteral("1 row") : label;
    // An empty mode leaves two spaces in a row, which simplified() reduces to one.
    return QStringList{engine, mode, size}.join(QLatin1Char(' ')).simplified();
}

const Series &CaseResult::series(const QString &key) const
{
    // Static, so the returned reference stays valid for an unknown key.
    static const Series none;
    const auto found = seriesByKey.find(key);
    return found == seriesByKey.end() ? none : found->second;
}

double CaseResult::median(const QString &key) const
{
    return series(key).median();
}
