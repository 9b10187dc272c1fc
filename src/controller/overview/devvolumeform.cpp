#include "devvolumeform.h"

DevVolumeForm::DevVolumeForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DevVolumeForm"));
}

void DevVolumeForm::handleMessage(QString msg)
{
    Q_UNUSED(msg)
}
