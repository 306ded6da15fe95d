#pragma once

#include <QString>
#include <QStringList>
#include <optional>

struct xcb_connection_t;

// Starts a program and watches its window from outside, through the X
// server: every change of the window's pixels is taken with the time since
// the start and the process's VmRSS at that moment. The first rows are
// painted when the window first shows what it shows once it has settled
// (all but a few pixels alike: an edit's blinking caret). Nothing inside the
// program is asked, so the program and the bare window are measured alike.
class StartupWatch
{
public:
    explicit StartupWatch(xcb_connection_t *connection);

    struct Result
    {
        double firstRowsMs = 0;
        double residentMb = 0; // VmRSS when the first rows were seen
    };
    // One start of `program` with `arguments`, `environment` added to ours;
    // nothing when no window showed within the deadline.
    std::optional<Result> run(const QString &program, const QStringList &arguments, const QStringList &environment);

private:
    xcb_connection_t *m_connection;
};
