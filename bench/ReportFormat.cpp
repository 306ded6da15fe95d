/*
 * Turns figures into the short texts of the report's cells. The functions keep no state, and the
 * spreads are written with the same units as the single figures.
 */
#include "ReportFormat.h"

#include "Series.h"

namespace ReportFormat {

QString milliseconds(double ms)
{
    if (ms < 0)
        return QStringLiteral("-");
    // The limits are tested before rounding, so 99.96 still takes the one-decimal form and reads
    // "100.0 ms".
    if (ms < 1)
        return QString::number(ms, 'f', 3) + QStringLiteral(" ms");
    if (ms < 100)
        return QString::number(ms, 'f', 1) + QStringLiteral(" ms");
    if (ms < 10000)
        return QString::number(ms, 'f', 0) + QStringLiteral(" ms");
    return QString::number(ms / 1000, 'f', 2) + QStringLiteral(" s");
}

QString megabytes(double kb)
{
    return kb < 0 ? QStringLiteral("-") : QString::number(kb / 1024, 'f', 1) + QStringLiteral(" MB");
}

QString ratio(double figure, double reference)
{
    // A reference of zero is refused as well, since it would be divided by; a figure of zero is
    // fine and gives "0.00x".
    if (figure < 0 || reference <= 0)
        return QStringLiteral("-");
    return QString::number(figure / reference, 'f', 2) + QStringLiteral("x");
}

QString megabytesOver(double kb, double referenceKb)
{
    if (kb < 0 || referenceKb < 0)
        return QStringLiteral("-");
    const double difference = (kb - referenceKb) / 1024;
    // A negative number brings its own sign, so only the plus is added: 5120 kB against 2048 kB
    // gives "+3.0 MB".
    return (difference >= 0 ? QStringLiteral("+") : QString()) + QString::number(difference, 'f', 1)
        + QStringLiteral(" MB");
}

QString spreadOfTimes(const Series &runs)
{
    // One run has no spread; notes() drops the empty text.
    if (runs.values().size() < 2)
        return QString();
    return QStringLiteral("runs %1..%2").arg(milliseconds(runs.minimum()), milliseconds(runs.maximum()));
}

QString spreadOfMemory(const Series &runs)
{
    if (runs.values().size() < 2)
        return QString();
    return QStringLiteral("runs %1..%2").arg(megabytes(runs.minimum()), megabytes(runs.maximum()));
}

QString notes(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts)
        if (!part.isEmpty())
            kept << part;
    return kept.join(QStringLiteral("; "));
}

QString yesNo(bool met)
{
    return met ? QStringLiteral("yes") : QStringLiteral("NO");
}

} // namespace ReportFormat
