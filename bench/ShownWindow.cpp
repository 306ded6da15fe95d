/*
 * Builds the real window, times its construction and then waits for its grid to paint rows, with
 * every time taken from the caller's clock. A failure at either step reports an error text, and
 * the half-made object goes with its unique_ptr.
 */
#include "ShownWindow.h"

#include "ChildReport.h"
#include "ErrorText.h"
#include "Measuring.h"
#include "PaintProbe.h"
#include "Unit1.h"

#include <QElapsedTimer>

namespace {

// Far beyond any first paint measured; a window that has not painted rows by
// then never will.
constexpr int FirstRowsTimeoutMs = 120000;

} // namespace

std::unique_ptr<ShownWindow> ShownWindow::open(const QElapsedTimer &clock)
{
    const qint64 start = clock.nsecsElapsed();
    std::unique_ptr<ShownWindow> shown(new ShownWindow);
    try {
        shown->m_form = std::make_unique<Tfrmtblcreate>();
    } catch (const std::exception &error) {
        ChildReport::text("error", QStringLiteral("creating the window: ") + ErrorText::MessageOf(error));
        return nullptr;
    }
    // Taken before the probe and show(), so this figure holds the construction alone.
    shown->m_constructMs = Measuring::msSince(clock, start);
    shown->m_probe = new PaintProbe(shown->m_form->DBGrid1, clock, shown->m_form.get());
    shown->m_form->show();
    const PaintProbe *probe = shown->m_probe;
    if (!Measuring::spinUntil([probe] { return probe->firstRowsPaintNs() >= 0; }, FirstRowsTimeoutMs)) {
        ChildReport::text("error", QStringLiteral("the grid never painted rows"));
        return nullptr;
    }
    // Nanoseconds to milliseconds: a start of 2,000,000 and a paint at 352,000,000 give 350.
    shown->m_firstRowsMs = double(probe->firstRowsPaintNs() - start) / 1e6;
    return shown;
}

// Defined here because destroying m_form needs the complete Tfrmtblcreate, which the header only
// declares.
ShownWindow::~ShownWindow() = default;
