#pragma once

#include <QString>

// How a child tells the parent what it measured: one "key=value" line on
// standard output each, flushed at once, so that what came before a crash
// still reaches the parent. A value "error=TEXT" makes the run a failed one.
namespace ChildReport {

void value(const char *key, double value);
// The text on one line: its line breaks become spaces.
void text(const char *key, const QString &text);

} // namespace ChildReport
