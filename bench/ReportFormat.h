#pragma once

#include <QString>
#include <QStringList>

class Series;

// How the report writes its figures. A figure below zero was not measured
// and is written "-".
namespace ReportFormat {

// Three significant places or so: "0.042 ms", "5.1 ms", "840 ms", "12.30 s".
QString milliseconds(double ms);
QString megabytes(double kb);
// "1.07x": the figure against its reference.
QString ratio(double figure, double reference);
// "+3.1 MB": a process's memory against the reference's.
QString megabytesOver(double kb, double referenceKb);
// "runs 26.1 ms..29.8 ms": the lowest and highest run, when there were two or more.
QString spreadOfTimes(const Series &runs);
QString spreadOfMemory(const Series &runs);
// The non-empty parts, joined by "; ".
QString notes(const QStringList &parts);
// Whether a figure met its target: "yes", or "NO" so that a miss stands out.
QString yesNo(bool met);

} // namespace ReportFormat
