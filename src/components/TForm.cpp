#include "TForm.h"

#include "CloseRequestFilter.h"
#include "ScreenFit.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QWindow>

namespace {
// Qt presents a plain top-level widget to screen readers as a filler; a form
// is a window (at-spi: a frame) named by its caption.
QAccessibleInterface *accessibleForm(const QString &, QObject *object)
{
    auto *form = qobject_cast<TForm *>(object);
    if (form && form->isWindow())
        return new QAccessibleWidget(form, QAccessible::Window);
    return nullptr;
}
} // namespace

TForm::TForm(QWidget *parent)
    : QWidget(parent)
{
    static const bool accessibleFormsInstalled = [] {
        QAccessible::installFactory(&accessibleForm);
        return true;
    }();
    Q_UNUSED(accessibleFormsInstalled);
    m_closeRequests = std::make_unique<CloseRequestFilter>(this, [this] { noteCloseRequest(); });
}

TForm::~TForm() = default;

void TForm::RunCommand(const std::function<void()> &command)
{
    struct Depth
    {
        int &depth;
        explicit Depth(int &d) : depth(++d) {}
        ~Depth() { --depth; }
    };
    {
        Depth running(m_commandDepth);
        command();
    }
    if (m_commandDepth == 0 && m_closeRequested) {
        m_closeRequested = false;
        close();
    }
}

void TForm::closeEvent(QCloseEvent *event)
{
    if (CommandRunning()) {
        m_closeRequested = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Only noted here; the toolkit goes on with the request as usual (and drops
// it while a box blocks the window).
void TForm::noteCloseRequest()
{
    if (CommandRunning())
        m_closeRequested = true;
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
