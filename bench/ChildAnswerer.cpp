/*
 * Hooks into the application and the login prompt on construction, so the application object must
 * exist by then. Box texts and declined prompts end up in one list, while the event filter just
 * takes the first box's time and lets events through.
 */
#include "ChildAnswerer.h"

#include "ConnectionRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>

ChildAnswerer::ChildAnswerer(const QElapsedTimer &clock)
    : m_clock(clock)
    , m_programPrompt(ConnectionRegistry::loginPrompt())
{
    QCoreApplication::instance()->installEventFilter(this);
    connect(&m_boxes, &ModalBoxAnswerer::answering, this, [this](const RecordedBox &box) { m_texts << box.text; });
    ConnectionRegistry::setLoginPrompt([this](const QString &alias, const QString &reason, QString &, QString &) {
        m_texts << QStringLiteral("login prompt for %1: %2").arg(alias, reason);
        return false;
    });
}

ChildAnswerer::~ChildAnswerer()
{
    // The installed prompt captures this object, so it must be replaced before the object is gone.
    ConnectionRegistry::setLoginPrompt(m_programPrompt);
}

void ChildAnswerer::clear()
{
    m_boxes.clear();
    m_texts.clear();
    m_firstBoxNs = -1;
}

bool ChildAnswerer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && m_firstBoxNs < 0 && qobject_cast<QMessageBox *>(watched))
        m_firstBoxNs = m_clock.nsecsElapsed();
    return false;
}
