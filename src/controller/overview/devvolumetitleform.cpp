#include "devvolumetitleform.h"

DevVolumeTitleForm::DevVolumeTitleForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DevVolumeTitleForm"));
}
