#include "CaseResult.h"

const Series &CaseResult::series(const QString &key) const
{
    static const Series none;
    const auto found = seriesByKey.find(key);
    return found == seriesByKey.end() ? none : found->second;
}

double CaseResult::median(const QString &key) const
{
    return series(key).median();
}
