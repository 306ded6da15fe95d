#include "IconAfterFirstPaint.h"

#include "ProgramIcon.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

IconAfterFirstPaint::IconAfterFirstPaint(QApplication &application)
    : m_application(application)
{
    m_application.installEventFilter(this);
}

bool IconAfterFirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        // The whole window paints in this one pass; the timer's event comes after it.
        QTimer::singleShot(0, this, [this] {
            m_application.removeEventFilter(this);
            m_application.setWindowIcon(ProgramIcon::load());
        });
    }
    return QObject::eventFilter(watched, event);
}
