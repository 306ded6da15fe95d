#pragma once

#include <QMargins>
#include <QWidget>

// A top-level window placed where its layout says: Left and Top are the outer
// frame's position, Width and Height its outer size, whatever frame the
// window system draws around the client area.
//
// The place and size apply once, as the window is first shown; after that the
// window stays where its user puts it, also when it comes back from being
// minimised. Where the whole frame would not fit in the screen's available
// area, the window is moved (never resized) just far enough to fit.
class TForm : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QRect outerGeometry READ outerGeometry WRITE setOuterGeometry)

public:
    explicit TForm(QWidget *parent = nullptr);

    QRect outerGeometry() const { return m_outerGeometry; }
    void setOuterGeometry(const QRect &geometry);

    void Close() { close(); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyOuterGeometry();
    void adoptArrivedFrame();
    QMargins currentFrameMargins() const;

    QRect m_outerGeometry;
    bool m_placed = false;       // the first show has placed the window
    bool m_framePending = false; // placed before the window system told its frame
    QMargins m_placedWithFrame;
};
