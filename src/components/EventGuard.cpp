/*
 * Runs a handler inside a catch-all, turns whatever it throws into an error box, and tells the
 * caller by the result whether the handler finished.
 */
#include "EventGuard.h"

#include "ErrorText.h"
#include "TMessageBox.h"

#include <exception>

bool EventGuard::Run(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception &error) {
        Report(ErrorText::MessageOf(error));
    } catch (...) {
        Report(QStringLiteral("알 수 없는 오류"));
    }
    return false;
}

void EventGuard::Report(const QString &message)
{
    TMessageBox::ErrorReport(ErrorText::Title(), ErrorText::WithFullStop(message));
}
