/*
 * Times one press of the create button, from the click to the moment the query becomes active on
 * the new table. That moment falls inside the click handler, so a signal handler notes it while
 * run() is still waiting for the handler to return.
 */
#include "FillChild.h"

#include "ChildAnswerer.h"
#include "ChildReport.h"
#include "Measuring.h"
#include "ShownWindow.h"
#include "TEdit.h"
#include "TQuery.h"
#include "Unit1.h"

#include <QElapsedTimer>

FillChild::FillChild(const QElapsedTimer &clock, ChildAnswerer &answerer)
    : m_clock(clock)
    , m_answerer(answerer)
{
}

int FillChild::run(const QString &table)
{
    const std::unique_ptr<ShownWindow> window = ShownWindow::open(m_clock);
    if (!window)
        return 1;
    Tfrmtblcreate &form = window->form();
    // The query may be activated before the press or again after it. The first activation after
    // the press counts: m_startNs is negative until then, and m_openedNs is set once.
    QObject::connect(form.Query1, &TQuery::activeChanged, &form, [this](bool active) {
        if (active && m_startNs >= 0 && m_openedNs < 0)
            m_openedNs = m_clock.nsecsElapsed();
    });
    form.Edit1->setText(table);
    m_answerer.clear();
    m_startNs = m_clock.nsecsElapsed();
    form.btntblcreateClick(nullptr);
    // Covers the whole handler, so it is never shorter than fill_ms.
    const double returned = Measuring::msSince(m_clock, m_startNs);
    const QString boxes = m_answerer.texts().join(QStringLiteral(" | "));
    if (m_openedNs < 0) {
        ChildReport::text("error", QStringLiteral("the new table was not opened: ") + boxes);
        return 1;
    }
    ChildReport::value("fill_ms", double(m_openedNs - m_startNs) / 1e6);
    if (m_answerer.firstBoxNs() >= 0)
        ChildReport::value("fill_box_ms", double(m_answerer.firstBoxNs() - m_startNs) / 1e6);
    ChildReport::value("fill_return_ms", returned);
    ChildReport::text("box", boxes);
    form.Query1->Last(); // untimed: how many rows the new table got
    ChildReport::value("fill_rows", double(form.Query1->KnownRowCount()));
    return 0;
}
