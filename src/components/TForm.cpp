#include "TForm.h"

#include <QAccessibleWidget>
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
}

void TForm::setOuterGeometry(const QRect &geometry)
{
    m_outerGeometry = geometry;
    applyOuterGeometry();
}

void TForm::applyOuterGeometry()
{
    if (m_outerGeometry.isNull())
        return;
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    move(m_outerGeometry.topLeft());
    resize(m_outerGeometry.width() - frame.left() - frame.right(),
           m_outerGeometry.height() - frame.top() - frame.bottom());
}

// The frame's size is known only once the window system shows the window.
void TForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    applyOuterGeometry();
}
