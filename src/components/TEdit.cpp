#include "TEdit.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <limits>

TEdit::TEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled, true);
    setMaxLength(std::numeric_limits<int>::max()); // Qt's default would cut a pasted name at 32767 characters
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
}

void TEdit::CommitComposition()
{
    if (m_composition.isEmpty())
        return;
    QInputMethodEvent commit;
    commit.setCommitString(m_composition);
    QCoreApplication::sendEvent(this, &commit);
}
