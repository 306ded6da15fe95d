#pragma once

#include <QFrame>

// A panel with a lowered outer bevel. Its caption is drawn centred, as the
// platform draws panel captions; the program's panels carry a single blank.
class TPanel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)

public:
    explicit TPanel(QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_caption;
};
