/*
 * Filters the viewport's paint events, lets the grid paint first, then counts the paint and notes
 * when rows first showed.
 */
#include "PaintProbe.h"

#include "TDBGrid.h"
#include "TDBGridModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTableView>

PaintProbe::PaintProbe(TDBGrid *grid, const QElapsedTimer &clock, QObject *parent)
    : QObject(parent)
    , m_grid(grid)
    , m_clock(clock)
{
    m_grid->view()->viewport()->installEventFilter(this);
}

bool PaintProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Paint || m_inside || watched != m_grid->view()->viewport())
        return false;
    // Lets the event sent again pass this same filter; without it the call would recurse without
    // end.
    m_inside = true;
    QCoreApplication::sendEvent(watched, event); // the grid's own painting
    m_inside = false;
    ++m_paints;
    if (m_firstRowsPaintNs < 0 && m_grid->model()->rowCount() > 0)
        m_firstRowsPaintNs = m_clock.nsecsElapsed();
    // Already painted, so the original event stops here.
    return true;
}
