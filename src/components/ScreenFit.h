#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Where a top-level window's frame goes on a screen. A frame that fits inside
// the screen's available area stays where it is; one that does not is moved,
// never resized, by the least amount that brings it inside. A frame larger
// than the area keeps its top-left corner (and so its title bar) inside.
class ScreenFit
{
public:
    static QRect keptInside(const QRect &frame, const QRect &available);

    // The available area of the screen that holds `point`, or of the screen
    // `window` is on when no screen does.
    static QRect availableAreaAt(const QPoint &point, const QWidget *window);

    // The frame the window system draws around `window`; before the window
    // is mapped the window system may not have said yet, then the style's
    // title bar and border are assumed, so that what is placed before still fits.
    static QMargins frameMarginsOf(const QWidget *window);
};
