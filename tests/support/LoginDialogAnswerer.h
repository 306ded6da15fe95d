#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QWidget;

// Answers the program's own login dialog (TLoginDialog) the way a user does:
// types the password into the "Password" field and presses 확인, or presses
// 취소, and records what the dialog showed. The engine's login prompt is the
// program's dialog while the object lives.
class LoginDialogAnswerer : public QObject
{
public:
    LoginDialogAnswerer(bool accept, QString password);
    // One password per showing, the last one again when they run out.
    LoginDialogAnswerer(bool accept, QStringList passwords);

    int shown = 0;
    QString userShown;
    bool passwordHidden = false;
    bool passwordTyped = false;
    QStringList reasonsShown;

private:
    void poll();
    void answer(QWidget *dialog);

    bool m_accept;
    QStringList m_passwords;
    QPointer<QWidget> m_answered;
    QTimer m_timer;
};
