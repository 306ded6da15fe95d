#pragma once

#include <QPushButton>

// A button that never takes the keyboard focus. Its Click signal runs inside
// the application's error guard, after any text still being composed by an
// input method has been committed to the edit that has the focus.
class TSpeedButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TSpeedButton(QWidget *parent = nullptr);

signals:
    void Click(QObject *sender);

private:
    void fireClick();
};
