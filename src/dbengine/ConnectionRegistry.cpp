#include "ConnectionRegistry.h"

#include "AliasConfig.h"
#include "Connection.h"

std::map<QString, std::unique_ptr<Connection>> &ConnectionRegistry::connections()
{
    static std::map<QString, std::unique_ptr<Connection>> all;
    return all;
}

Connection &ConnectionRegistry::connectionFor(const QString &alias)
{
    auto &all = connections();
    auto found = all.find(alias);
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

void ConnectionRegistry::shutDown()
{
    connections().clear();
}
