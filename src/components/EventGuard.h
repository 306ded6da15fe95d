#pragma once

#include <QString>

#include <functional>

// The guard around event handlers: an error that leaves a handler must never
// cross the message loop, so it is reported in the top-level error box
// (captioned with the application's title, error icon, OK) and the program
// goes on.
class EventGuard
{
public:
    // Runs the handler; false when an error left it, which has then been reported.
    static bool Run(const std::function<void()> &handler);

    // The top-level error box for a message, ended by a full stop where it needs one.
    static void Report(const QString &message);
};
