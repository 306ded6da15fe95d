#pragma once

#include <QDialog>

class QLineEdit;

// Asks for the user name and password of a database server. The password
// field shows no characters, and the password goes straight to the caller.
class TLoginDialog : public QDialog
{
    Q_OBJECT

public:
    TLoginDialog(const QString &alias, const QString &user, QWidget *parent = nullptr);

    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }

    // Shows the dialog; false when the user cancels. Usable as the engine's login prompt.
    static bool Ask(const QString &alias, QString &user, QString &password);

private:
    QLineEdit *m_user;
    QLineEdit *m_password;
};
