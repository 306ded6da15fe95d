#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// Asks for the user name and password of a database server. The password
// field shows no characters, and the password goes straight to the caller.
class TLoginDialog : public QDialog
{
    Q_OBJECT

public:
    // `reason`, when not empty, is shown above the fields (why the server refused the last try).
    TLoginDialog(const QString &alias, const QString &reason, const QString &user, QWidget *parent = nullptr);

    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }

    // Shows the dialog; false when the user cancels. Usable as the engine's login prompt.
    // The typed password is wiped from the dialog's own buffer afterwards.
    static bool Ask(const QString &alias, const QString &reason, QString &user, QString &password);

private:
    void wipePassword();

    QLineEdit *m_user;
    QLineEdit *m_password;
    QLabel *m_reason;
};
