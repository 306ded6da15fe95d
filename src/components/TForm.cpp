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
void TForm::adoptArrivedFrame()
{
    if (m_framePending && currentFrameMargins() != m_placedWithFrame) {
        m_framePending = false;
        applyOuterGeometry();
    }
}

void TForm::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    adoptArrivedFrame();
}

void TForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    adoptArrivedFrame();
}

void TForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        adoptArrivedFrame();
    else if (event->type() == QEvent::WindowStateChange)
        m_framePending = false; // minimised or maximised by the user: theirs from now on
}

void TForm::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_framePending = false;
}
