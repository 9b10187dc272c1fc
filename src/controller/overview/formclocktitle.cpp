#include "formclocktitle.h"

FormClockTitle::FormClockTitle(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormClockTitle"));
}
