#pragma once

#include <QString>

// One line on standard error saying what the parent measures now, so a long
// run shows where it is; the table alone goes to standard output.
void progress(const QString &text);
