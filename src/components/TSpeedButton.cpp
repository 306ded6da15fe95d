#include "TSpeedButton.h"

#include "TApplication.h"
#include "TEdit.h"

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
    if (auto *edit = qobject_cast<TEdit *>(QApplication::focusWidget()))
        edit->CommitComposition(); // what the platform's input method did not commit
    TApplication::Guard([this] { emit Click(this); });
}
