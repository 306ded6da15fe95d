#include "TEdit.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QTimer>
#include <limits>

namespace {
// Long enough for a method on the session bus of a busy machine; met only
// when the method commits nothing at all.
std::chrono::milliseconds commitWait{2000};
} // namespace

TEdit::TEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setMaxLength(std::numeric_limits<int>::max()); // Qt's default would cut a pasted name at 32767 characters
}

std::chrono::milliseconds TEdit::CommitWait()
{
    return commitWait;
}

void TEdit::setCommitWait(std::chrono::milliseconds wait)
{
    commitWait = wait;
}

void TEdit::setText(const QString &text)
{
    m_composition.clear();
    QLineEdit::setText(text);
}

// Every input method event states the whole composition: an event that commits
// text carries an empty one.
void TEdit::inputMethodEvent(QInputMethodEvent *event)
{
    QLineEdit::inputMethodEvent(event);
    m_composition = event->preeditString();
    if (!event->commitString().isEmpty()) {
        ++m_commits;
        if (m_commitWait)
            m_commitWait->quit();
    }
}

void TEdit::FinishComposition()
{
    if (m_composition.isEmpty())
        return;
    const QString composing = m_composition;
    const quint64 commitsBefore = m_commits;
    QGuiApplication::inputMethod()->reset();
    if (m_commits == commitsBefore && commitWait.count() > 0) {
        QEventLoop loop;
        QTimer::singleShot(commitWait, &loop, &QEventLoop::quit);
        m_commitWait = &loop;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_commitWait = nullptr;
    }
    if (m_commits == commitsBefore)
        commitText(composing);
}

void TEdit::commitText(const QString &text)
{
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(this, &commit);
}
