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
    void setText(const QString &text) { QLineEdit::setText(text); }

    QString ImeName() const { return m_imeName; }
    void setImeName(const QString &name) { m_imeName = name; }

private:
    QString m_imeName;
};
