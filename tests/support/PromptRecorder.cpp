/*
 * Replaces the engine's login prompt with a lambda that logs each call and supplies a password,
 * and puts the login dialog back on destruction.
 */
#include "PromptRecorder.h"

#include "ConnectionRegistry.h"
#include "TLoginDialog.h"

PromptRecorder::PromptRecorder(QStringList passwords)
    : m_state(std::make_shared<State>())
{
    m_state->passwords = std::move(passwords);
    ConnectionRegistry::setLoginPrompt(
        [state = m_state](const QString &alias, const QString &reason, QString &user, QString &password) {
            state->calls.append({alias, user, reason});
            if (state->passwords.isEmpty())
                return false;
            // The last password is never removed: {"a", "b"} answers a, b, b and so on.
            password = state->passwords.size() > 1 ? state->passwords.takeFirst() : state->passwords.first();
            return true;
        });
}

PromptRecorder::~PromptRecorder()
{
    ConnectionRegistry::setLoginPrompt(&TLoginDialog::Ask);
}
