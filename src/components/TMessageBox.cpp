#include "TMessageBox.h"

#include "ErrorText.h"
#include "ScreenFit.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {
// A box that fits inside the screen's available area with its buttons: a
// text too long for the screen scrolls. Its text can be selected with the
// mouse or the keyboard, and Ctrl+C copies the selection, or the whole text
// when nothing is selected.
class FittingBox : public QMessageBox
{
public:
    enum Placement { NearOwner, ScreenCentred };

    FittingBox(Placement placement, Icon icon, const QString &caption, const QString &text,
               StandardButtons buttons, QWidget *owner = nullptr)
        : QMessageBox(icon, caption, text, buttons, owner)
        , m_placement(placement)
    {
        setTextFormat(Qt::PlainText);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        if (QLabel *text = label())
            text->installEventFilter(this);
    }

protected:
    // Ctrl+C copies, wherever the focus is in the box.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Copy)) {
            copyText();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->matches(QKeySequence::Copy)) {
                if (event->type() == QEvent::KeyPress)
                    copyText();
                event->accept();
                return true;
            }
        }
        return QMessageBox::eventFilter(watched, event);
    }

    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event); // settles the box's size
        fitIntoScreen();
        place();
    }

private:
    QLabel *label() const { return findChild<QLabel *>(QStringLiteral("qt_msgbox_label")); }

    void copyText()
    {
        const QLabel *text = label();
        if (!text)
            return;
        QGuiApplication::clipboard()->setText(text->hasSelectedText() ? text->selectedText() : text->text());
    }

    // A box taller or wider than the screen shows its text in a scroll area
    // as large as the screen leaves room for. The label stays the box's own,
    // so its text is never changed and stays selectable as a whole.
    void fitIntoScreen()
    {
        const QMargins frame = ScreenFit::frameMarginsOf(this);
        const QRect available = ScreenFit::availableAreaAt(anchor(), this);
        const int tooHigh = height() + frame.top() + frame.bottom() - available.height();
        const int tooWide = width() + frame.left() + frame.right() - available.width();
        auto *grid = qobject_cast<QGridLayout *>(layout());
        QLabel *text = label();
        const int index = grid && text ? grid->indexOf(text) : -1;
        if ((tooHigh <= 0 && tooWide <= 0) || m_textArea || index < 0)
            return;

        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        const Qt::Alignment alignment = grid->itemAt(index)->alignment();
        delete grid->takeAt(index);

        m_textArea = new QScrollArea(this);
        m_textArea->setFrameShape(QFrame::NoFrame);
        m_textArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_textArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_textArea->setWidgetResizable(true);
        m_textArea->viewport()->setAutoFillBackground(false);
        const int textWidth = text->width();
        const int textHeight = std::max(text->heightForWidth(textWidth), text->height());
        const int scrollBarWidth = m_textArea->verticalScrollBar()->sizeHint().width();
        const int lines = fontMetrics().height() * 3;
        // The scroll bar widens the box, unless the box is already as wide as it may be.
        m_textArea->setFixedSize(std::max(textWidth + scrollBarWidth - std::max(tooWide + scrollBarWidth, 0), lines),
                                 std::max(textHeight - std::max(tooHigh, 0), lines));
        m_textArea->setWidget(text);
        grid->addWidget(m_textArea, row, column, rowSpan, columnSpan, alignment);
        m_textArea->show(); // made after its box was shown

        // The box sizes itself again on a layout request; it switches the
        // label's wrapping off and on as it measures, so wrapping is set last.
        QEvent layoutRequest(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(this, &layoutRequest);
        text->setWordWrap(true);
    }

    // The box settles its size and the window system its frame only as the
    // box is shown, so it is placed then; placed before, a centred box would
    // sit off centre by half the frame.
    void place()
    {
        const QMargins frameMargins = ScreenFit::frameMarginsOf(this);
        const QRect available = ScreenFit::availableAreaAt(anchor(), this);
        QRect frame = geometry().marginsAdded(frameMargins);
        // A box near its owner was placed there before its text was cut to the screen.
        if (m_placement == ScreenCentred || m_textArea)
            frame.moveCenter(anchor());
        frame = ScreenFit::keptInside(frame, available);
        move(frame.topLeft());
    }

    QPoint anchor() const
    {
        if (m_placement == NearOwner && parentWidget())
            return parentWidget()->window()->frameGeometry().center();
        const QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry().center() : QPoint();
    }

    Placement m_placement;
    QScrollArea *m_textArea = nullptr;
};
} // namespace

QMessageBox::StandardButton TMessageBox::run(QMessageBox &box)
{
    box.setWindowModality(Qt::ApplicationModal);
    return QMessageBox::StandardButton(box.exec());
}

void TMessageBox::ErrorBox(QWidget *owner, const QString &text, const QString &caption)
{
    FittingBox box(FittingBox::NearOwner, QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    run(box);
}

void TMessageBox::Information(const QString &text)
{
    FittingBox box(FittingBox::ScreenCentred, QMessageBox::NoIcon, ErrorText::Title(), text, QMessageBox::Ok);
    run(box);
}

QMessageBox::StandardButton TMessageBox::WarningConfirmation(const QString &text)
{
    FittingBox box(FittingBox::ScreenCentred, QMessageBox::Warning, QStringLiteral("Warning"), text,
                   QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    const QMessageBox::StandardButton answer = run(box);
    return answer == QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::No;
}

void TMessageBox::ErrorReport(const QString &caption, const QString &text)
{
    FittingBox box(FittingBox::NearOwner, QMessageBox::Critical, caption, text, QMessageBox::Ok,
                   QApplication::activeWindow());
    run(box);
}

void TMessageBox::ApplicationError(const QString &kind, const QString &message)
{
    FittingBox box(FittingBox::ScreenCentred, QMessageBox::Critical, QStringLiteral("Application Error"),
                   QStringLiteral("%1 오류:\n%2").arg(kind, ErrorText::WithFullStop(message)), QMessageBox::Ok);
    run(box);
}
