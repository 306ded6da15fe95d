#pragma once

#include <QtGlobal>

#include <memory>

class PaintProbe;
class QElapsedTimer;
class Tfrmtblcreate;

// The program's window, created and shown as a user starts it, with its
// grid's paints watched from outside.
class ShownWindow
{
public:
    // Creates and shows the window, timing from the start of its construction
    // (which opens Query1) to the end of the grid's first paint with rows.
    // When it cannot, the error is reported to the parent and nullptr returned.
    static std::unique_ptr<ShownWindow> open(const QElapsedTimer &clock);
    ~ShownWindow();

    Tfrmtblcreate &form() const { return *m_form; }
    const PaintProbe &probe() const { return *m_probe; }
    double constructMs() const { return m_constructMs; }
    double firstRowsMs() const { return m_firstRowsMs; }

private:
    ShownWindow() = default;

    std::unique_ptr<Tfrmtblcreate> m_form;
    PaintProbe *m_probe = nullptr; // a child of the window
    double m_constructMs = -1;
    double m_firstRowsMs = -1;
};
