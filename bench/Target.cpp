/*
 * Decides whether a target applies to a case, words its bound for the table and judges a figure
 * against it. The unit picks both the wording and the arithmetic, so a new unit needs a branch in
 * text() and in met().
 */
#include "Target.h"

#include "ReportFormat.h"

bool Target::holdsFor(Measure asked, const QString &caseEngine, const QString &caseLabel, bool isReference) const
{
    if (asked != measure || (!engine.isEmpty() && engine != caseEngine))
        return false;
    switch (cases) {
    case Cases::Labelled:
        return caseLabel == label;
    case Cases::LargeTables:
        return !isReference;
    case Cases::All:
        return true;
    }
    return false;
}

QString Target::text() const
{
    const QString bar = bound == Bound::AtMost ? QStringLiteral("<=") : QStringLiteral("<");
    // The default format drops trailing zeros, so 50.0 prints as "50" and 1.2 as "1.2".
    const QString number = QString::number(limit);
    switch (unit) {
    case Unit::TimesReference:
        return QStringLiteral("%1 %2x").arg(bar, number);
    case Unit::TimesCount:
        return QStringLiteral("%1 %2x count(*)").arg(bar, number);
    case Unit::Milliseconds:
        return QStringLiteral("%1 %2 ms").arg(bar, number);
    case Unit::MegabytesOverReference:
        return QStringLiteral("%1 +%2 MB").arg(bar, number);
    }
    return QString();
}

QString Target::met(double figure, double reference) const
{
    if (figure < 0)
        return QString();
    switch (unit) {
    case Unit::TimesReference:
    case Unit::TimesCount:
        // A reference of zero would divide by zero, so it counts as not measured.
        return reference > 0 ? ReportFormat::yesNo(within(figure / reference)) : QString();
    case Unit::Milliseconds:
        return ReportFormat::yesNo(within(figure));
    case Unit::MegabytesOverReference:
        // Nothing is divided by the reference here, so zero will do. In kB, 70656 against 51200 is
        // 19456 more, or 19 MB, which meets "<= +20 MB".
        return reference >= 0 ? ReportFormat::yesNo(within((figure - reference) / 1024)) : QString();
    }
    return QString();
}

bool Target::within(double value) const
{
    return bound == Bound::AtMost ? value <= limit : value < limit;
}
