#pragma once

#include <QAbstractNativeEventFilter>
#include <QWidget>

#include <functional>

// A top-level window placed where its layout says: Left and Top are the outer
// frame's position, Width and Height its outer size, whatever frame the
// window system draws around the client area.
//
// The form's commands run through RunCommand. A request to close the window
// while one runs (a click on the close box, Close() in a handler) is carried
// out once the command has ended, as if the message loop had been waiting:
// the toolkit holds such a click back while a statement runs and would drop
// it once the command shows a box, so the form watches for the window
// system's request itself.
class TForm : public QWidget, private QAbstractNativeEventFilter
{
    Q_OBJECT
    Q_PROPERTY(QRect outerGeometry READ outerGeometry WRITE setOuterGeometry)

public:
    explicit TForm(QWidget *parent = nullptr);

    QRect outerGeometry() const { return m_outerGeometry; }
    void setOuterGeometry(const QRect &geometry);

    void Close() { close(); }

    void RunCommand(const std::function<void()> &command);
    bool CommandRunning() const { return m_commandDepth > 0; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void applyOuterGeometry();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    bool isCloseRequest(const QByteArray &eventType, void *message) const;

    QRect m_outerGeometry;
    int m_commandDepth = 0;
    bool m_closeRequested = false;
};
