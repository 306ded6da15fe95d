#pragma once

#include <QIcon>
#include <QSize>
#include <functional>

class QPainter;
class QPalette;

// The small glyphs the data-aware controls draw for themselves (the
// navigator's arrows, the grid's row indicator). `shape` fills its figures
// with the current brush and no outline, in the coordinates of a picture of
// `size`. The glyph is drawn as vectors at whatever size and device pixel
// ratio it is shown, so it stays sharp on scaled screens, in the button text
// colours of `palette`: the enabled one, the disabled one for a disabled
// control, the highlighted text's on a selection.
class TGlyph
{
public:
    static QIcon paint(QSize size, const QPalette &palette, const std::function<void(QPainter &)> &shape);
};
