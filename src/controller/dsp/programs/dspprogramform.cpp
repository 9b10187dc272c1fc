#include "dspprogramform.h"

#include <QJsonDocument>
#include <QJsonObject>

DspProgramForm::DspProgramForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DspProgramForm"));
}

void DspProgramForm::initLocks() {}

void DspProgramForm::refreshLock() {}

void DspProgramForm::setDevice(QString devId, CDeviceDspData *data)
{
    m_devId = devId;
    m_dspData = data;
    if (data) {
        const QJsonObject request{{QStringLiteral("ops"), QStringLiteral("getConfigNameArr")},
                                  {QStringLiteral("uiTag"), QStringLiteral("dspUiTag")}};
        emit signal_sendMsg(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
    }
}

void DspProgramForm::setOfflineDev(Device_t *dev)
{
    m_offlineDev = dev;
}

void DspProgramForm::setOfflineData(Device_t *dev, CDeviceDspData *curConfig)
{
    m_offlineDev = dev;
    m_dspData = curConfig;
}

void DspProgramForm::refreshList() {}

void DspProgramForm::handleMessage(QString msg)
{
    Q_UNUSED(msg)
}

void DspProgramForm::slot_sendFailed(QString ops)
{
    Q_UNUSED(ops)
}
