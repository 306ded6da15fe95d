#include "TMessageBox.h"

#include "TApplication.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <cstdio>

namespace {
// A box whose window frame is centred on the screen. The box settles its size
// and the window system its frame only as the box is shown, so it is placed
// then; placed before, it would sit off centre by half the frame.
class ScreenCentredBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        const QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QMargins frameMargins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        QRect frame = geometry().marginsAdded(frameMargins);
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
};
} // namespace

// TEST HOOK, for tests that start the real program where nobody can answer
// its boxes: when TBLCREATE_TEST_ANSWER_BOXES is set, a box is not shown but
// written to standard error as one line "box<TAB>icon<TAB>caption<TAB>text"
// (line breaks in the text written as \n) and answered as Escape would answer
// it (OK when it has no escape button). Nothing else reads that variable.
static bool answeredByTestHook(QMessageBox &box, QMessageBox::StandardButton &answer)
{
    if (!qEnvironmentVariableIsSet("TBLCREATE_TEST_ANSWER_BOXES"))
        return false;
    QString text = box.text();
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    const QString line = QStringLiteral("box\t%1\t%2\t%3\n").arg(int(box.icon())).arg(box.windowTitle(), text);
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
    answer = box.escapeButton() ? box.standardButton(box.escapeButton()) : QMessageBox::Ok;
    return true;
}

QMessageBox::StandardButton TMessageBox::run(QMessageBox &box)
{
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    if (answeredByTestHook(box, answer))
        return answer;
    return QMessageBox::StandardButton(box.exec());
}

void TMessageBox::ErrorBox(QWidget *owner, const QString &text, const QString &caption)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    run(box);
}

void TMessageBox::Information(const QString &text)
{
    ScreenCentredBox box(QMessageBox::NoIcon, TApplication::Title(), text, QMessageBox::Ok);
    run(box);
}

QMessageBox::StandardButton TMessageBox::WarningConfirmation(const QString &text)
{
    ScreenCentredBox box(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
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
    ScreenCentredBox box(QMessageBox::Critical, QStringLiteral("Application Error"),
                         QStringLiteral("%1 오류:\n%2").arg(kind, TApplication::WithFullStop(message)),
                         QMessageBox::Ok);
    run(box);
}
