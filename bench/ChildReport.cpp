/*
 * Writes one line per call, numbers with six decimals: 1.5 under the key first prints as
 * first=1.500000.
 */
#include "ChildReport.h"

#include <cstdio>

namespace ChildReport {

void value(const char *key, double value)
{
    std::printf("%s=%.6f\n", key, value);
    std::fflush(stdout);
}

void text(const char *key, const QString &text)
{
    QString oneLine = text;
    // A second line would reach the parent without a key.
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::printf("%s=%s\n", key, oneLine.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace ChildReport
