#include "TForm.h"

#include "ScreenFit.h"

#include <QWindow>

TForm::TForm(QWidget *parent)
    : QWidget(parent)
{
}

void TForm::setOuterGeometry(const QRect &geometry)
{
    m_outerGeometry = geometry;
    applyOuterGeometry();
}

QMargins TForm::currentFrameMargins() const
{
    return windowHandle() ? windowHandle()->frameMargins() : QMargins();
}

void TForm::applyOuterGeometry()
{
    if (m_outerGeometry.isNull())
        return;
    const QMargins frame = currentFrameMargins();
    const QRect outer = ScreenFit::keptInside(m_outerGeometry,
                                              ScreenFit::availableAreaAt(m_outerGeometry.center(), this));
    move(outer.topLeft());
    resize(outer.width() - frame.left() - frame.right(), outer.height() - frame.top() - frame.bottom());
    m_placedWithFrame = frame;
}

void TForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    applyOuterGeometry();
    m_framePending = true;
}

// On X11 the window manager adds its frame, title bar included, only once the
// window is mapped, and says so with the move it makes then: the client area
// is sized again once, for that frame. The user's own moves and resizes keep
// the frame's size and so change nothing here.
bool TForm::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Expose:
    case QEvent::WindowActivate:
        if (m_framePending && currentFrameMargins() != m_placedWithFrame) {
            m_framePending = false;
            applyOuterGeometry();
        }
        break;
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        m_framePending = false;
        break;
    default:
        break;
    }
    return handled;
}
