#pragma once

#include <QtGlobal>

#include <functional>

class QElapsedTimer;

// What a child measures with: one clock for the whole process, the
// process's own memory, and the event loop run until a move is done.
namespace Measuring {

double msSince(const QElapsedTimer &clock, qint64 startNs);

// Resident memory of this process in kB (VmRSS of /proc/self/status); -1 when unknown.
qint64 residentKb();

// Delivers what a move asked for: its paint, and what the view does right
// after it (zero-time timers), so that this counts to the move and not to the
// next one measured.
void settle();

// Runs the event loop until `done` holds or `timeoutMs` passed; whether it held.
bool spinUntil(const std::function<bool()> &done, int timeoutMs);

} // namespace Measuring
