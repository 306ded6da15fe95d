#pragma once

#include "LoginPrompt.h"

#include <QString>
#include <map>
#include <memory>

class Connection;

// The one place that turns an alias into its connection: one connection per
// alias, made at the first use and kept until shutDown().
class ConnectionRegistry
{
public:
    // Throws DbError when the alias is undefined or names an unknown driver.
    static Connection &connectionFor(const QString &alias);

    static void setLoginPrompt(LoginPrompt prompt);
    static const LoginPrompt &loginPrompt();

    // Called now and then while a long statement runs on an embedded database,
    // so the program can repaint. It must not use the database.
    static void setStatementProgress(std::function<void()> progress);
    static const std::function<void()> &statementProgress();

    // Closes every connection; the next use opens them again.
    static void shutDown();

private:
    static std::map<QString, std::unique_ptr<Connection>> &connections();
};
