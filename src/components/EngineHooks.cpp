#include "EngineHooks.h"

#include "ConnectionRegistry.h"
#include "EngineTexts.h"
#include "TLoginDialog.h"

#include <QCoreApplication>

void EngineHooks::Install()
{
    // Every text the program shows is Korean, the engine's sentences too.
    EngineTexts::install(QLocale(QLocale::Korean, QLocale::SouthKorea));
    ConnectionRegistry::setLoginPrompt(&TLoginDialog::Ask);
    ConnectionRegistry::setStatementProgress(
        [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}
