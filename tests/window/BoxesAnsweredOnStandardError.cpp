// Linked with the program's own main() into tblcreate_boxes_answered: the
// real program, except that nobody needs to click its boxes. Every box is
// answered as Escape answers it (OK when OK is its only button) and written
// to standard error as one line "box<TAB>icon<TAB>caption<TAB>text<TAB>buttons"
// (the button texts joined by '|'), with backslashes in the text written as
// \\ and line breaks as \n. The shipped program has no such seam.

#include "ModalBoxAnswerer.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
void writeBox(const RecordedBox &box)
{
    QString text = box.text;
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    const QString line = QStringLiteral("box\t") + QString::number(int(box.icon)) + QLatin1Char('\t')
                         + box.caption + QLatin1Char('\t') + text + QLatin1Char('\t')
                         + box.buttons.join(QLatin1Char('|')) + QLatin1Char('\n');
    std::fputs(line.toUtf8().constData(), stderr);
    std::fflush(stderr);
}

void answerEveryBox()
{
    auto *answerer = new ModalBoxAnswerer({}, QCoreApplication::instance());
    answerer->setAnswerWhenNoneLeft(BoxAnswer::escape());
    QObject::connect(answerer, &ModalBoxAnswerer::answering, answerer, &writeBox);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(answerEveryBox)
