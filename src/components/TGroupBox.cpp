/*
 * Builds a group box that neither Tab nor a click can focus.
 */
#include "TGroupBox.h"

TGroupBox::TGroupBox(QWidget *parent)
    : QGroupBox(parent)
{
    setFocusPolicy(Qt::NoFocus);
}
