/*
 * Watches for Show events, records what each new dialog says and closes it from a zero timer.
 * Events are always passed on, so the dialogs behave as usual until then.
 */
#include "BoxAnswerer.h"

#include <QAbstractButton>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

BoxAnswerer::BoxAnswerer(const QElapsedTimer &clock)
    : m_clock(clock)
{
}

void BoxAnswerer::clear()
{
    m_texts.clear();
    m_firstBoxNs = -1;
}

bool BoxAnswerer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show)
        return false;
    auto *dialog = qobject_cast<QDialog *>(watched);
    if (!dialog || m_answered.contains(dialog))
        return false;
    m_answered << dialog;
    // Tested first because a QMessageBox is a QDialog too.
    if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
        if (m_firstBoxNs < 0)
            m_firstBoxNs = m_clock.nsecsElapsed();
        m_texts << box->text();
        // Show arrives while the box is still opening, so the click waits for the event loop. The
        // box is the timer's context: if it is destroyed first, the call is dropped.
        QTimer::singleShot(0, box, [box] {
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        });
    } else {
        m_texts << QStringLiteral("dialog %1").arg(dialog->windowTitle());
        QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
    }
    return false;
}
