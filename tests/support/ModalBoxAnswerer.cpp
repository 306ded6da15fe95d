/*
 * A 10 ms timer looks for an active modal message box, records what a new one shows, announces it
 * and then answers it. This works while the program is blocked inside the box, because the box's
 * nested event loop still delivers the timer's ticks.
 */
#include "ModalBoxAnswerer.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QTest>

ModalBoxAnswerer::ModalBoxAnswerer(QList<BoxAnswer> answers, QObject *parent)
    : QObject(parent)
    , m_answers(std::move(answers))
{
    connect(&m_timer, &QTimer::timeout, this, &ModalBoxAnswerer::poll);
    m_timer.start(10);
}

void ModalBoxAnswerer::poll()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    // A box still up at the next tick must not use a second answer. The QPointer becomes null once
    // its box is destroyed, so a later box at the same address counts as new.
    if (!box || !box->isVisible() || box == m_answering)
        return;
    m_answering = box;
    answer(box);
}

void ModalBoxAnswerer::answer(QMessageBox *box)
{
    RecordedBox record;
    record.caption = box->windowTitle();
    record.text = box->text();
    record.icon = box->icon();
    for (QAbstractButton *button : box->buttons())
        record.buttons << button->text().remove(QLatin1Char('&'));
    if (box->defaultButton())
        record.defaultButton = box->defaultButton()->text().remove(QLatin1Char('&'));
    if (box->escapeButton())
        record.escapeButton = box->escapeButton()->text().remove(QLatin1Char('&'));
    record.owner = box->parentWidget();
    record.geometry = box->frameGeometry();
    record.applicationModal = box->windowModality() == Qt::ApplicationModal;
    m_boxes.append(record);
    // Emitted before an answer is taken, so a directly connected slot can still plan the answer to
    // this box.
    emit answering(record);

    const BoxAnswer planned = m_answers.isEmpty() ? m_answerWhenNoneLeft : m_answers.takeFirst();
    switch (planned.kind) {
    case BoxAnswer::Button:
        if (QAbstractButton *button = box->button(planned.button))
            button->click();
        else
            box->reject();
        break;
    case BoxAnswer::Escape:
        QTest::keyClick(box, Qt::Key_Escape);
        break;
    case BoxAnswer::CloseBox:
        box->close();
        break;
    }
}
