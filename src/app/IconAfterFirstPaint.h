#pragma once

#include <QObject>

class QApplication;

// Gives the program its window icon once the first window has painted.
// The icon costs milliseconds the first rows need not wait for: a lookup in
// the icon theme, image-format plugins, eight PNG sizes decoded and sent to
// the window system. It watches the application's events until the first
// paint and then sets the icon from the event loop, after that paint.
class IconAfterFirstPaint : public QObject
{
public:
    explicit IconAfterFirstPaint(QApplication &application);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QApplication &m_application;
    bool m_painted = false;
};
