#pragma once

#include <QIcon>
#include <QSize>
#include <functional>

class QPainter;

// The small black glyphs the data-aware controls draw for themselves (the
// navigator's arrows, the grid's row indicator): `shape` fills its figures on
// a transparent picture of `size`, with a black brush and no outline.
class TGlyph
{
public:
    static QIcon paint(QSize size, const std::function<void(QPainter &)> &shape);
};
