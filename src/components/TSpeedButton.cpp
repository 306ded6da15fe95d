#include "TSpeedButton.h"

#include "TApplication.h"

#include <QGuiApplication>
#include <QInputMethod>

TSpeedButton::TSpeedButton(QWidget *parent)
    : QPushButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setFlat(false);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &TSpeedButton::fireClick);
}

void TSpeedButton::fireClick()
{
    // The focus stays in the edit, so the syllable being composed there is not
    // yet part of its text: commit it before the handler reads the text.
    QGuiApplication::inputMethod()->commit();
    TApplication::Guard([this] { emit Click(this); });
}
