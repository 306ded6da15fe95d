#pragma once

#include <QString>
#include <QtGlobal>

class ChildAnswerer;
class QElapsedTimer;

// One create+fill run in a child process: presses the create command
// (btntblcreateClick) with a new table name, as a user does, and times it
// until Query1 has opened the new table, before the information box. The
// figures are printed for the parent (ChildReport).
class FillChild
{
public:
    FillChild(const QElapsedTimer &clock, ChildAnswerer &answerer);

    // The exit status: 0 when the new table was opened.
    int run(const QString &table);

private:
    const QElapsedTimer &m_clock;
    ChildAnswerer &m_answerer;
    // Kept here, not in run(), since the window's query may still announce
    // a change while the window is being destroyed.
    qint64 m_startNs = -1;  // the press of the create command
    qint64 m_openedNs = -1; // Query1 opened the new table
};
