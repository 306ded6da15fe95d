#pragma once

#include <QWidget>
#include <array>

class QToolButton;
class TDataSource;

// First, Prior, Next and Last buttons for the dataset of a data source.
// First and Prior are enabled while the dataset is open and not at its
// beginning; Next and Last while it is open and not at its end.
class TDBNavigator : public QWidget
{
    Q_OBJECT

public:
    enum Button { nbFirst, nbPrior, nbNext, nbLast };

    explicit TDBNavigator(QWidget *parent = nullptr);

    TDataSource *DataSource() const { return m_dataSource; }
    void setDataSource(TDataSource *dataSource);

    QToolButton *button(Button which) const { return m_buttons[which]; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void paintArrows();
    void updateButtons();
    void press(Button which);

    TDataSource *m_dataSource = nullptr;
    std::array<QToolButton *, 4> m_buttons{};
};
