#pragma once

#include <QLabel>

// A static text beside a control.
class TLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TLabel(QWidget *parent = nullptr);
};
