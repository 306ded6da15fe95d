#pragma once

#include "LoginPrompt.h"
#include "ModalBoxAnswerer.h"

#include <QObject>
#include <QStringList>

class QElapsedTimer;

// Answers whatever would wait for a user during a measured run, so that a
// child never hangs: each message box gets OK (the tests' ModalBoxAnswerer),
// and a login prompt is declined, since the benchmark's server password
// comes from the environment and a prompt means the run went wrong. Keeps
// what each said, in order, and when the first box showed.
class ChildAnswerer : public QObject
{
public:
    explicit ChildAnswerer(const QElapsedTimer &clock);
    ~ChildAnswerer() override;

    const QStringList &texts() const { return m_texts; }
    // The clock's time when the first message box showed; -1 when none did.
    qint64 firstBoxNs() const { return m_firstBoxNs; }
    void clear();

protected:
    // ModalBoxAnswerer looks for a box every 10 ms; the moment a box shows
    // is a figure of create+fill, so it is taken from the box's show event.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const QElapsedTimer &m_clock;
    ModalBoxAnswerer m_boxes;
    QStringList m_texts;
    qint64 m_firstBoxNs = -1;
    LoginPrompt m_programPrompt;
};
