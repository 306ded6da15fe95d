#include "TLoginDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

TLoginDialog::TLoginDialog(const QString &alias, const QString &reason, const QString &user, QWidget *parent)
    : QDialog(parent)
    , m_user(new QLineEdit(user, this))
    , m_password(new QLineEdit(this))
    , m_reason(new QLabel(reason, this))
{
    setObjectName(QStringLiteral("LoginDialog"));
    setWindowTitle(QStringLiteral("데이터베이스 로그인"));
    setModal(true);
    m_user->setObjectName(QStringLiteral("UserName"));
    m_password->setObjectName(QStringLiteral("Password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);

    m_reason->setObjectName(QStringLiteral("Reason"));
    m_reason->setWordWrap(true);
    m_reason->setTextFormat(Qt::PlainText);
    m_reason->setVisible(!reason.isEmpty());

    auto *form = new QFormLayout(this);
    form->addRow(m_reason);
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

bool TLoginDialog::Ask(const QString &alias, const QString &reason, QString &user, QString &password)
{
    // The wait cursor of the statement that is connecting must not cover the dialog.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    TLoginDialog dialog(alias, reason, user, QApplication::activeWindow());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    QApplication::restoreOverrideCursor();
    if (accepted) {
        user = dialog.m_user->text();
        // A deep copy: the edit's text is wiped below, and the caller's copy
        // is the caller's to wipe.
        password = QString(dialog.m_password->text().constData(), dialog.m_password->text().size());
    }
    dialog.wipePassword();
    return accepted;
}

// QLineEdit::text() shares the edit's own buffer: overwriting that buffer in
// place wipes the typed password where the edit keeps it, before it is cleared.
void TLoginDialog::wipePassword()
{
    QString typed = m_password->text();
    if (typed.data_ptr().isMutable()) // never a text that lives in the program's read-only data
        std::fill(const_cast<QChar *>(typed.constData()), const_cast<QChar *>(typed.constData()) + typed.size(), QChar(0));
    m_password->clear();
}
