#include "TMessageBox.h"

#include "TApplication.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
void centreOnScreen(QMessageBox &box)
{
    box.adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = box.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        box.move(frame.topLeft());
    }
}
} // namespace

QMessageBox::StandardButton TMessageBox::run(QMessageBox &box)
{
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    return QMessageBox::StandardButton(box.exec());
}

void TMessageBox::ErrorBox(QWidget *owner, const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    run(box);
}

void TMessageBox::Information(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, TApplication::Title(), text, QMessageBox::Ok);
    centreOnScreen(box);
    run(box);
}

QMessageBox::StandardButton TMessageBox::WarningConfirmation(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    centreOnScreen(box);
    const QMessageBox::StandardButton answer = run(box);
    return answer == QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::No;
}

void TMessageBox::ErrorReport(const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    run(box);
}

void TMessageBox::ApplicationError(const QString &kind, const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"),
                    QStringLiteral("%1 오류:\n%2").arg(kind, TApplication::WithFullStop(message)), QMessageBox::Ok);
    centreOnScreen(box);
    run(box);
}
