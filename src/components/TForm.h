#pragma once

#include <QWidget>

// A top-level window placed where its layout says: Left and Top are the outer
// frame's position, Width and Height its outer size, whatever frame the
// window system draws around the client area.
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

private:
    void applyOuterGeometry();

    QRect m_outerGeometry;
};
