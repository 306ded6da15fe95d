/*
 * Calculates where a window frame may go, one axis at a time, without moving any window itself.
 * The area comes from a screen lookup that falls back step by step, and an empty area means that
 * no screen was found, in which case the frame is left where it is.
 */
#include "ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {
int keptInside(int start, int length, int areaStart, int areaLength)
{
    // Also keeps the bounds below in order, which std::clamp requires.
    if (length >= areaLength)
        return areaStart;
    // A length of 800 at 1500 in an area from 0 to 1920 moves to 1120.
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}
} // namespace

QRect ScreenFit::keptInside(const QRect &frame, const QRect &available)
{
    if (available.isEmpty() || available.contains(frame))
        return frame;
    return QRect(QPoint(::keptInside(frame.left(), frame.width(), available.left(), available.width()),
                        ::keptInside(frame.top(), frame.height(), available.top(), available.height())),
                 frame.size());
}

QRect ScreenFit::availableAreaAt(const QPoint &point, const QWidget *window)
{
    const QScreen *screen = QGuiApplication::screenAt(point);
    if (!screen && window)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QMargins ScreenFit::frameMarginsOf(const QWidget *window)
{
    // A widget has no window handle until its native window exists; margins of all zeros count as
    // unknown too.
    const QMargins known = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
    if (!known.isNull())
        return known;
    const int titleBar = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
    return QMargins(border, titleBar + border, border, border);
}
