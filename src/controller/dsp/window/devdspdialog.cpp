#include "devdspdialog.h"

#include "devicewindow/pagejournal.h"

DevDspDialog::DevDspDialog(QWidget *parent, const QString &devId)
    : QWidget(parent)
    , m_devId(devId)
{
    setObjectName(QStringLiteral("DevDspDialog"));
}

void DevDspDialog::initOnlineUi(const QString &devId)
{
    m_devId = devId;
}

void DevDspDialog::initOfflineUi(const QString &devId)
{
    m_devId = devId;
}

void DevDspDialog::refreshLock() {}

void DevDspDialog::refreshData() {}

void DevDspDialog::slot_import_offline(CDeviceDspData *cfg)
{
    Q_UNUSED(cfg)
    notePageMessage("DevDspDialog", QStringLiteral("import"));
}

void DevDspDialog::refreshProgramList()
{
    notePageMessage("DevDspDialog", QStringLiteral("refreshProgramList"));
}

void DevDspDialog::handleDeviceMsg(QString str)
{
    notePageMessage("DevDspDialog", str);
}

void DevDspDialog::slot_customControl(QString text)
{
    if (text == QLatin1String("dsp_control"))
        emit signal_customControl(text);
}
