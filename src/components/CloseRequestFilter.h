#pragma once

#include <QAbstractNativeEventFilter>

#include <functional>

class QWidget;

// Reads the window system's own messages for the window manager's request to
// close one window: on X11, the WM_DELETE_WINDOW message of WM_PROTOCOLS. The
// toolkit holds such a request back while a statement runs and drops it once a
// box blocks the window, so a form that must not lose it watches for it here.
// This is the one place in the program that knows the window system.
//
// The filter only looks; the toolkit goes on with every message as usual. It
// is installed on the application as it is made and removed as it goes.
class CloseRequestFilter : public QAbstractNativeEventFilter
{
public:
    CloseRequestFilter(const QWidget *window, std::function<void()> onCloseRequest);

    CloseRequestFilter(const CloseRequestFilter &) = delete;
    CloseRequestFilter &operator=(const CloseRequestFilter &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    bool isCloseRequest(const QByteArray &eventType, void *message) const;

    const QWidget *m_window;
    std::function<void()> m_onCloseRequest;
};
