#pragma once

#include <QLineEdit>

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

    // The text an input method is still composing in the edit (shown, but not
    // yet part of Text()), and making it part of the text. The platform's input
    // method normally commits it when asked to; this also works where the
    // platform runs none that can (the offscreen platform, for one).
    QString Composition() const { return m_composition; }
    void CommitComposition();

protected:
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    QString m_imeName;
    QString m_composition;
};
