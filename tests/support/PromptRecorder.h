#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// Answers the engine's login prompt with the given passwords, one per call
// (the last one again when they run out, cancelling when there are none),
// and records who was asked for. The program's own login dialog answers
// the prompt again once the object goes.
class PromptRecorder
{
public:
    struct Call
    {
        QString alias;
        QString user;
        QString reason;
    };

    explicit PromptRecorder(QStringList passwords = {});
    ~PromptRecorder();
    PromptRecorder(const PromptRecorder &) = delete;
    PromptRecorder &operator=(const PromptRecorder &) = delete;

    const QList<Call> &calls() const { return m_state->calls; }

private:
    // Shared with the prompt the engine holds, which may be called after the object went.
    struct State
    {
        QStringList passwords;
        QList<Call> calls;
    };
    std::shared_ptr<State> m_state;
};
