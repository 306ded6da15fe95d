/*
 * Builds a label whose text starts top left, not Qt's default vertical centre.
 */
#include "TLabel.h"

TLabel::TLabel(QWidget *parent)
    : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}
