/*
 * Wraps a drawing function in an icon engine, so the shape is drawn for the size and mode asked
 * for. TGlyph::paint hands the engine to a QIcon; pixmap renders through the engine's own paint,
 * which sets the brush and scale before calling the shape. The colours are copied at construction,
 * so a palette change needs a new icon.
 */
#include "TGlyph.h"

#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace {
class GlyphIconEngine : public QIconEngine
{
public:
    GlyphIconEngine(QSize size, const QPalette &palette, std::function<void(QPainter &)> shape)
        : m_size(size)
        , m_enabled(palette.color(QPalette::Active, QPalette::ButtonText))
        , m_disabled(palette.color(QPalette::Disabled, QPalette::ButtonText))
        , m_selected(palette.color(QPalette::Active, QPalette::HighlightedText))
        , m_shape(std::move(shape))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colourFor(mode));
        painter->translate(rect.topLeft());
        // Maps the shape's coordinates onto the target: a 12 by 12 glyph in a 24 by 24 rectangle
        // is scaled by 2, so (3, 6) lands at (6, 12) from its corner.
        painter->scale(qreal(rect.width()) / m_size.width(), qreal(rect.height()) / m_size.height());
        m_shape(*painter);
        painter->restore();
    }

    // Asked for device pixels (the size times the screen's ratio), the glyph
    // is drawn at exactly that size rather than scaled up from a small picture.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    // Never larger than its own size, as a picture of that size would be.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        // A 12 by 12 glyph stays so when offered 16 by 16, but shrinks to 8 by 8 when offered 8 by
        // 10.
        return m_size.width() <= size.width() && m_size.height() <= size.height()
                   ? m_size
                   : m_size.scaled(size, Qt::KeepAspectRatio);
    }

    QIconEngine *clone() const override { return new GlyphIconEngine(*this); }
    QString key() const override { return QStringLiteral("TGlyph"); }

private:
    QColor colourFor(QIcon::Mode mode) const
    {
        switch (mode) {
        case QIcon::Disabled: return m_disabled;
        case QIcon::Selected: return m_selected;
        default: return m_enabled;
        }
    }

    QSize m_size;
    QColor m_enabled, m_disabled, m_selected;
    std::function<void(QPainter &)> m_shape;
};
} // namespace

QIcon TGlyph::paint(QSize size, const QPalette &palette, const std::function<void(QPainter &)> &shape)
{
    // The QIcon takes ownership of the engine and deletes it.
    return QIcon(new GlyphIconEngine(size, palette, shape));
}
