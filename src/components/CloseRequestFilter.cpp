/*
 * Looks at each native event before the toolkit handles it and runs a callback when one asks the
 * watched window to close. The checks go from cheap to costly, and each makes the next one's cast
 * or field valid. The window is not owned and must outlive the filter.
 */
#include "CloseRequestFilter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {
// An X atom by name, or XCB_ATOM_NONE.
xcb_atom_t atomNamed(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, false, uint16_t(qstrlen(name)), name);
    // xcb allocates replies with malloc and leaves them to the caller, hence free() as the
    // deleter. A failed request gives a null reply.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}
} // namespace

CloseRequestFilter::CloseRequestFilter(const QWidget *window, std::function<void()> onCloseRequest)
    : m_window(window)
    , m_onCloseRequest(std::move(onCloseRequest))
{
    // The application object must exist by now.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool CloseRequestFilter::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (isCloseRequest(eventType, message))
        m_onCloseRequest();
    // False lets the toolkit handle the message too, even after the callback has run.
    return false;
}

// The window manager's WM_DELETE_WINDOW message to the watched window (X only).
bool CloseRequestFilter::isCloseRequest(const QByteArray &eventType, void *message) const
{
    // winId() below would create a native window for a widget that has none yet, so such a widget
    // is turned away here.
    if (eventType != "xcb_generic_event_t" || !m_window->isWindow()
        || !m_window->testAttribute(Qt::WA_WState_Created))
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit only marks an event sent by another client: 0xa1 becomes 0x21, which is
    // XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = static_cast<const xcb_client_message_event_t *>(message);
    if (client->format != 32 || client->window != xcb_window_t(m_window->winId()))
        return false;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return false;
    // An atom keeps its number while the X server runs, so each name costs one round trip, the
    // first time.
    static const xcb_atom_t protocols = atomNamed(x11->connection(), "WM_PROTOCOLS");
    static const xcb_atom_t deleteWindow = atomNamed(x11->connection(), "WM_DELETE_WINDOW");
    return client->type == protocols && client->data.data32[0] == deleteWindow;
}
