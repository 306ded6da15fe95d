#include "TSpeedButton.h"

#include "EventGuard.h"
#include "TEdit.h"
#include "TForm.h"

#include <QApplication>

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
    // yet part of its text.
    if (auto *edit = qobject_cast<TEdit *>(QApplication::focusWidget()))
        edit->FinishComposition();
    const auto command = [this] { EventGuard::Run([this] { emit Click(this); }); };
    if (auto *form = qobject_cast<TForm *>(window()))
        form->RunCommand(command);
    else
        command();
}
