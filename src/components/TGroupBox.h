#pragma once

#include <QGroupBox>

// A titled frame around related controls; never a tab stop itself.
class TGroupBox : public QGroupBox
{
    Q_OBJECT

public:
    explicit TGroupBox(QWidget *parent = nullptr);
};
