#include "EngineHooks.h"

#include "ConnectionRegistry.h"
#include "TLoginDialog.h"

#include <QCoreApplication>

void EngineHooks::Install()
{
    ConnectionRegistry::setLoginPrompt(&TLoginDialog::Ask);
    ConnectionRegistry::setStatementProgress(
        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}
