#include "TGlyph.h"

#include <QPainter>
#include <QPixmap>

QIcon TGlyph::paint(QSize size, const std::function<void(QPainter &)> &shape)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    shape(painter);
    painter.end();
    return QIcon(pixmap);
}
