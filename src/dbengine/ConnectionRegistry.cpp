/*
 * Keeps one Connection per alias for the whole process, made at the first request and reused until
 * shutDown clears the map. It also holds the two callbacks that connections fetch for login
 * prompts and statement progress.
 */
#include "ConnectionRegistry.h"

#include "AliasConfig.h"
#include "Connection.h"

#include <QCoreApplication>

std::map<QString, std::unique_ptr<Connection>> &ConnectionRegistry::connections()
{
    static std::map<QString, std::unique_ptr<Connection>> all;
    return all;
}

Connection &ConnectionRegistry::connectionFor(const QString &alias)
{
    auto &all = connections();
    // Connections go before Qt's SQL layer does, however the program ends.
    static const bool shutDownAtExit = [] {
        // Runs once, on the first call; Qt calls the routine while QCoreApplication is being
        // destroyed.
        qAddPostRoutine(&ConnectionRegistry::shutDown);
        return true;
    }();
    Q_UNUSED(shutDownAtExit);
    auto found = all.find(alias);
    // A throw from lookup or the constructor comes before the insertion, so a failed alias leaves
    // no entry and is looked up again next time.
    if (found == all.end())
        found = all.emplace(alias, std::make_unique<Connection>(AliasConfig::lookup(alias))).first;
    return *found->second;
}

namespace {
LoginPrompt &storedPrompt()
{
    static LoginPrompt prompt;
    return prompt;
}
} // namespace

void ConnectionRegistry::setLoginPrompt(LoginPrompt prompt)
{
    storedPrompt() = std::move(prompt);
}

const LoginPrompt &ConnectionRegistry::loginPrompt()
{
    return storedPrompt();
}

namespace {
std::function<void()> &storedProgress()
{
    static std::function<void()> progress;
    return progress;
}
} // namespace

void ConnectionRegistry::setStatementProgress(std::function<void()> progress)
{
    storedProgress() = std::move(progress);
}

const std::function<void()> &ConnectionRegistry::statementProgress()
{
    return storedProgress();
}

void ConnectionRegistry::shutDown()
{
    // Destroying each Connection closes its database; references from connectionFor end here.
    connections().clear();
}
