#pragma once

#include <QList>
#include <QObject>
#include <QStringList>

class QDialog;
class QElapsedTimer;

// Answers every modal box or dialog, so that a child never hangs: OK for a
// message box, Cancel for any other dialog (a login prompt). Keeps what each
// said, in order, and when the first message box showed. Installed as an
// event filter on the application.
class BoxAnswerer : public QObject
{
public:
    explicit BoxAnswerer(const QElapsedTimer &clock);

    const QStringList &texts() const { return m_texts; }
    // The clock's time when the first message box showed; -1 when none did.
    qint64 firstBoxNs() const { return m_firstBoxNs; }
    void clear();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const QElapsedTimer &m_clock;
    QList<QDialog *> m_answered;
    QStringList m_texts;
    qint64 m_firstBoxNs = -1;
};
