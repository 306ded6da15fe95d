/*
 * Measures a program's start by polling the X server for its window and then grabbing the window's
 * pixels again and again. The run spawns the process, finds its window through the window
 * manager's client list and the process id, and keeps a frame whenever the picture changes. After
 * the settling time it ends the process and looks back for the earliest frame that matches the
 * last one. The helpers report a failed X request as an empty or zero result, so a window that
 * vanishes in between only costs a sample.
 */
#include "StartupWatch.h"

#include <QElapsedTimer>
#include <QFile>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {
constexpr qint64 windowDeadlineMs = 30000; // a start that takes longer has failed
constexpr qint64 settleMs = 1500;          // watched after the window shows
constexpr double alikeShare = 0.995;       // of the pixels, for "the same picture"

// The 0 asks the server to create the atom when it does not exist yet, so XCB_ATOM_NONE comes back
// only when the request fails.
xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

// Reads a property as a list of 32-bit values; a missing property or another format gives an empty
// list. The request's 4096 counts 32-bit units, while the reply's length is in bytes, hence the
// division by 4.
std::vector<uint32_t> cardinals(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    std::vector<uint32_t> values;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr);
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// The client window of process `pid` that the window manager lists, when it is viewable.
xcb_window_t windowOf(xcb_connection_t *connection, xcb_window_t root, pid_t pid)
{
    // Atoms stay the same while the X server runs, so they are asked for once and not on every
    // poll.
    static const xcb_atom_t clientList = atom(connection, "_NET_CLIENT_LIST");
    static const xcb_atom_t wmPid = atom(connection, "_NET_WM_PID");
    for (uint32_t window : cardinals(connection, root, clientList, XCB_ATOM_WINDOW)) {
        const std::vector<uint32_t> owner = cardinals(connection, window, wmPid, XCB_ATOM_CARDINAL);
        // A window that does not publish its process id cannot be matched and is passed over.
        if (owner.empty() || pid_t(owner.front()) != pid)
            continue;
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (viewable)
            return window;
    }
    return XCB_WINDOW_NONE;
}

QByteArray picture(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry)
        return {};
    const uint16_t width = geometry->width, height = geometry->height;
    std::free(geometry);
    xcb_get_image_reply_t *image = xcb_get_image_reply(
        connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u), nullptr);
    if (!image)
        return {};
    QByteArray pixels(reinterpret_cast<const char *>(xcb_get_image_data(image)), xcb_get_image_data_length(image));
    std::free(image);
    return pixels;
}

// Compares pixels as 32-bit words. In a 550 x 498 window, 273900 pixels, up to 1369 may differ.
// Pictures of different sizes are never alike, nor are two empty ones.
bool alike(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size() || a.isEmpty())
        return false;
    const auto *x = reinterpret_cast<const uint32_t *>(a.constData());
    const auto *y = reinterpret_cast<const uint32_t *>(b.constData());
    const qsizetype pixels = a.size() / 4;
    qsizetype same = 0;
    for (qsizetype i = 0; i < pixels; ++i)
        same += x[i] == y[i];
    return same >= alikeShare * pixels;
}

// The kernel gives kB, so 51200 becomes 50.0; 0 means the size could not be read.
double residentMb(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// One changed picture, with the time since the start and the memory when it was seen.
struct Frame
{
    qint64 ns;
    double residentMb;
    QByteArray pixels;
};
} // namespace

StartupWatch::StartupWatch(xcb_connection_t *connection)
    : m_connection(connection)
{
}

std::optional<StartupWatch::Result> StartupWatch::run(const QString &program, const QStringList &arguments,
                                                      const QStringList &environment)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    std::vector<QByteArray> texts{program.toLocal8Bit()};
    for (const QString &argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    // argv and envp hold bare pointers into texts and variables, so those lists must live and stay
    // unchanged until posix_spawn returns.
    for (QByteArray &text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> variables;
    for (char **variable = environ; *variable; ++variable)
        variables.emplace_back(*variable);
    for (const QString &variable : environment)
        variables.push_back(variable.toLocal8Bit());
    std::vector<char *> envp;
    for (QByteArray &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    // posix_spawn does not search PATH: the program must be given as a path.
    if (posix_spawn(&pid, argv.front(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return std::nullopt;

    std::vector<Frame> frames;
    xcb_window_t window = XCB_WINDOW_NONE;
    qint64 shownNs = -1;
    while (true) {
        const qint64 now = clock.nsecsElapsed();
        if (window == XCB_WINDOW_NONE) {
            if (now > windowDeadlineMs * 1000000)
                break;
            window = windowOf(m_connection, root, pid);
            if (window == XCB_WINDOW_NONE) {
                usleep(200);
                continue;
            }
            // The settling time counts from the start of the poll that found the window.
            shownNs = now;
        }
        if (now - shownNs > settleMs * 1000000)
            break;
        QByteArray pixels = picture(m_connection, window);
        // Taken after the pixels have arrived, so a frame's time includes the grab itself and is
        // never earlier than the picture.
        const qint64 seen = clock.nsecsElapsed();
        // Only changes against the previous frame are kept, which saves memory while the window
        // stands still.
        if (!pixels.isEmpty() && (frames.empty() || frames.back().pixels != pixels))
            frames.push_back({seen, residentMb(pid), std::move(pixels)});
    }
    kill(pid, SIGTERM);
    int status = 0;
    // Waits for the process to be gone, so it does not compete with the next start for the
    // machine.
    waitpid(pid, &status, 0);
    if (frames.empty())
        return std::nullopt;
    // With frames at 180, 210 and 700 ms, where the last differs from the second only by a caret,
    // the answer is 210 ms and the memory seen then.
    for (const Frame &frame : frames)
        if (alike(frame.pixels, frames.back().pixels))
            return Result{frame.ns / 1e6, frame.residentMb};
    return std::nullopt;
}
