#pragma once

#include <QMargins>
#include <QWidget>

#include <functional>
#include <memory>

class CloseRequestFilter;

// A top-level window placed where its layout says: Left and Top are the outer
// frame's position, Width and Height its outer size, whatever frame the
// window system draws around the client area.
//
// The place and size apply once, as the window is first shown; after that the
// window stays where its user puts it, also when it comes back from being
// minimised. Where the whole frame would not fit in the screen's available
// area, the window is moved (never resized) just far enough to fit.
//
// The form's commands run through RunCommand. A request to close the window
// while one runs (a click on the close box, Close() in a handler) is carried
// out once the command has ended, as if the message loop had been waiting:
// the toolkit holds such a click back while a statement runs and would drop
// it once the command shows a box, so the form watches for the window
// system's request itself (through CloseRequestFilter).
class TForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QRect outerGeometry READ outerGeometry WRITE setOuterGeometry)

public:
    explicit TForm(QWidget *parent = nullptr);
    ~TForm() override;

    QRect outerGeometry() const { return m_outerGeometry; }
    void setOuterGeometry(const QRect &geometry);

    void Close() { close(); }

    void RunCommand(const std::function<void()> &command);
    bool CommandRunning() const { return m_commandDepth > 0; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyOuterGeometry();
    void adoptArrivedFrame();
    QMargins currentFrameMargins() const;
    void noteCloseRequest();

    std::unique_ptr<CloseRequestFilter> m_closeRequests;
    QRect m_outerGeometry;
    int m_commandDepth = 0;
    bool m_closeRequested = false;
    bool m_placed = false;       // the first show has placed the window
    bool m_framePending = false; // placed before the window system told its frame
    QMargins m_placedWithFrame;
};
