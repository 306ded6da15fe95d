/*
 * Answers the login dialog from a timer while the dialog blocks its caller. The constructor
 * installs the dialog as the engine's login prompt and starts polling; the timer keeps firing
 * inside the modal event loop, where poll() finds the dialog and answer() records what it shows,
 * then types and clicks.
 */
#include "LoginDialogAnswerer.h"

#include "ConnectionRegistry.h"
#include "TLoginDialog.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

LoginDialogAnswerer::LoginDialogAnswerer(bool accept, QString password)
    : LoginDialogAnswerer(accept, QStringList{std::move(password)})
{
}

LoginDialogAnswerer::LoginDialogAnswerer(bool accept, QStringList passwords)
    : m_accept(accept)
    , m_passwords(std::move(passwords))
{
    ConnectionRegistry::setLoginPrompt(&TLoginDialog::Ask);
    connect(&m_timer, &QTimer::timeout, this, &LoginDialogAnswerer::poll);
    m_timer.start(10);
}

void LoginDialogAnswerer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    // A dialog already answered is skipped while it closes; the QPointer turns null once it is
    // destroyed.
    if (!modal || modal == m_answered || modal->objectName() != QLatin1String("LoginDialog"))
        return;
    m_answered = modal;
    ++shown;
    answer(modal);
}

void LoginDialogAnswerer::answer(QWidget *dialog)
{
    auto *user = dialog->findChild<QLineEdit *>(QStringLiteral("UserName"));
    auto *password = dialog->findChild<QLineEdit *>(QStringLiteral("Password"));
    auto *reason = dialog->findChild<QLabel *>(QStringLiteral("Reason"));
    userShown = user ? user->text() : QString();
    reasonsShown << (reason && !reason->isHidden() ? reason->text() : QString());
    passwordHidden = password && password->echoMode() == QLineEdit::Password;
    // With two passwords, showings 1, 2 and 3 take indexes 0, 1 and 1.
    const QString typed = m_passwords.value(qMin(shown - 1, int(m_passwords.size()) - 1));
    if (m_accept && password) {
        QTest::keyClicks(password, typed);
        passwordTyped = password->text() == typed;
    }
    const QString wanted = m_accept ? QStringLiteral("확인") : QStringLiteral("취소");
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text() == wanted) {
            button->click();
            return;
        }
    qWarning("the login dialog has no %s button", qPrintable(wanted));
    // Closing the dialog anyway lets the blocked caller return.
    static_cast<QDialog *>(dialog)->reject();
}
