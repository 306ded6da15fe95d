#pragma once

#include <QString>
#include <functional>

// Asked when a server wants a password that nothing supplied, and again
// (with the server's message as the reason) when it refused the one given. It
// may change the user name; it returns false when the user cancels. The
// engine keeps the password only as long as the connection needs it.
using LoginPrompt =
    std::function<bool(const QString &alias, const QString &reason, QString &user, QString &password)>;
