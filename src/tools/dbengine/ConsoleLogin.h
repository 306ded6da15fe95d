#pragma once

#include <QCoreApplication>
#include <QString>

// The engine's login prompt on a console: asks on the terminal without echo
// when standard input is one; otherwise reads the password as one line of
// standard input, so a script can pipe it in without putting it on a command
// line or in the environment. After a refused password it shows the
// server's reason first and asks again.
class ConsoleLogin
{
    Q_DECLARE_TR_FUNCTIONS(ConsoleLogin)

public:
    static bool ask(const QString &alias, const QString &reason, QString &user, QString &password);
};
