#pragma once

#include <QLineEdit>

#include <chrono>

class QEventLoop;

// A single-line edit. ImeName names the input method the layout asks for; the
// edit accepts composed (e.g. Hangul) input from whichever method the
// platform runs.
class TEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString ImeName READ ImeName WRITE setImeName)

public:
    explicit TEdit(QWidget *parent = nullptr);

    QString Text() const { return text(); }
    void setText(const QString &text);

    QString ImeName() const { return m_imeName; }
    void setImeName(const QString &name) { m_imeName = name; }

    // The text an input method is still composing in the edit: shown, but not
    // yet part of Text().
    QString Composition() const { return m_composition; }

    // Makes the composition part of the text, exactly once, before a command
    // reads the text. The input method is reset, not asked to commit: the
    // methods commit what they were composing when reset (ibus a moment
    // later, through the bus; fcitx5 at once), and an explicit commit followed
    // by their reset would deliver it twice. The edit waits, without taking
    // user input, until that commit arrives; a method that commits nothing
    // within CommitWait() (or no method at all, as on the offscreen platform)
    // leaves it to the edit, which commits what it last saw being composed.
    void FinishComposition();

    static std::chrono::milliseconds CommitWait();
    static void setCommitWait(std::chrono::milliseconds wait);

protected:
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    void commitText(const QString &text);

    QString m_imeName;
    QString m_composition;
    quint64 m_commits = 0;
    QEventLoop *m_commitWait = nullptr;
};
