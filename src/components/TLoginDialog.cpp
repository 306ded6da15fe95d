#include "TLoginDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TLoginDialog::TLoginDialog(const QString &alias, const QString &user, QWidget *parent)
    : QDialog(parent)
    , m_user(new QLineEdit(user, this))
    , m_password(new QLineEdit(this))
{
    setObjectName(QStringLiteral("LoginDialog"));
    setWindowTitle(QStringLiteral("데이터베이스 로그인"));
    setModal(true);
    m_user->setObjectName(QStringLiteral("UserName"));
    m_password->setObjectName(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("데이터베이스:"), new QLabel(alias, this));
    form->addRow(QStringLiteral("사용자 이름:"), m_user);
    form->addRow(QStringLiteral("암호:"), m_password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("확인"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("취소"));
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    if (user.isEmpty())
        m_user->setFocus();
    else
        m_password->setFocus();
}

bool TLoginDialog::Ask(const QString &alias, QString &user, QString &password)
{
    // The wait cursor of the statement that is connecting must not cover the dialog.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    TLoginDialog dialog(alias, user, QApplication::activeWindow());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    QApplication::restoreOverrideCursor();
    if (!accepted)
        return false;
    user = dialog.m_user->text();
    password = dialog.m_password->text();
    dialog.m_password->clear();
    return true;
}
