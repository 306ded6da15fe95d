#pragma once

#include <QString>
#include <functional>

// Asked when a server wants a password that nothing supplied. It may change
// the user name; it returns false when the user cancels. The engine keeps the
// password only as long as the connection needs it.
using LoginPrompt = std::function<bool(const QString &alias, QString &user, QString &password)>;
