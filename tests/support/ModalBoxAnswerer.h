#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>

// What a modal box showed when it was answered.
struct RecordedBox
{
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;   // button texts, in the order the box lays them out
    QString defaultButton; // text of the default button, or empty
    QString escapeButton;  // text of the button Escape presses, or empty
    QWidget *owner = nullptr;
    QRect geometry;
    bool applicationModal = false;
};

// How to answer a box: press a button, press Escape, or close it by its close box.
struct BoxAnswer
{
    enum Kind { Button, Escape, CloseBox };
    Kind kind = Button;
    QMessageBox::StandardButton button = QMessageBox::Ok;

    static BoxAnswer press(QMessageBox::StandardButton button) { return {Button, button}; }
    static BoxAnswer escape() { return {Escape, QMessageBox::NoButton}; }
    static BoxAnswer closeBox() { return {CloseBox, QMessageBox::NoButton}; }
};

// Watches for modal message boxes while a test drives the program, records
// each one and answers it with the next planned answer (OK when none is left).
class ModalBoxAnswerer : public QObject
{
    Q_OBJECT

public:
    explicit ModalBoxAnswerer(QList<BoxAnswer> answers = {}, QObject *parent = nullptr);

    void plan(const BoxAnswer &answer) { m_answers.append(answer); }
    // How boxes are answered once the planned answers are used up (OK unless set).
    void setAnswerWhenNoneLeft(const BoxAnswer &answer) { m_answerWhenNoneLeft = answer; }
    const QList<RecordedBox> &boxes() const { return m_boxes; }
    void clear() { m_boxes.clear(); }

signals:
    // A box was recorded and is being answered.
    void answering(const RecordedBox &box);

private:
    void poll();
    void answer(QMessageBox *box);

    QList<BoxAnswer> m_answers;
    BoxAnswer m_answerWhenNoneLeft = BoxAnswer::press(QMessageBox::Ok);
    QList<RecordedBox> m_boxes;
    QPointer<QMessageBox> m_answering;
    QTimer m_timer;
};
