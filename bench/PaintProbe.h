#pragma once

#include <QObject>

class QElapsedTimer;
class TDBGrid;

// Watches the paints of the grid's viewport from outside: the paint event is
// passed on first, so the time taken is when the rows are painted.
class PaintProbe : public QObject
{
public:
    PaintProbe(TDBGrid *grid, const QElapsedTimer &clock, QObject *parent);

    int paints() const { return m_paints; }
    // The clock's time at the end of the first paint that showed rows; -1 before it.
    qint64 firstRowsPaintNs() const { return m_firstRowsPaintNs; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDBGrid *m_grid;
    const QElapsedTimer &m_clock;
    bool m_inside = false;
    int m_paints = 0;
    qint64 m_firstRowsPaintNs = -1;
};
