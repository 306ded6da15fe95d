#include "TForm.h"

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
