#include "clockitemform.h"

#include "clockform.h"
#include "overview/core/bandwidthestimate.h"
#include "overview/core/overviewtexts.h"
#include "overviewwidgets.h"

#include <QLabel>
#include <QPushButton>

ClockItemForm::ClockItemForm(ClockForm *parent)
    : QWidget(parent)
{
    initOverviewResources();
    setObjectName(QStringLiteral("ClockItemForm"));
    resize(1070, 40);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("QWidget{background-color:transparent;color:#FFA9A9B7;}"));

    m_devName = overviewLabel(this, "lab_devName", 0, 0, 160, 40, 9);
    m_devName->setMaximumWidth(165);
    m_devName->setText(tr("设备名称"));
    m_model = overviewLabel(this, "lab_model", 159, 0, 120, 40, 9);
    m_model->setText(tr("设备类型"));
    m_devId = overviewLabel(this, "lab_devId", 278, 0, 160, 40, 9);
    m_devId->setText(tr("设备ID"));
    m_ip = overviewLabel(this, "lab_ip", 438, 0, 110, 40, 9);
    m_ip->setText(tr("IP地址"));
    m_sync = overviewLabel(this, "lab_sync", 546, 0, 120, 40, 9);
    m_sync->setText(tr("同步状态"));
    m_ppm = overviewLabel(this, "lab_ppm", 665, 0, 65, 40, 9);
    m_ppm->setText(QStringLiteral("PPM"));
    m_master = overviewLabel(this, "lab_master", 729, 0, 75, 40, 9);
    m_master->setText(tr("主/从"));
    m_priority = overviewLabel(this, "lab_priority", 821, 0, 36, 40, 9);
    m_priority->setFocusPolicy(Qt::StrongFocus);
    m_priority->setText(QStringLiteral("128"));

    m_edit = new QPushButton(this);
    m_edit->setObjectName(QStringLiteral("pushButton"));
    m_edit->setGeometry(857, 12, 35, 16);
    m_edit->setFont(QFont(QStringLiteral("微软雅黑"), 7));
    setOverviewPicture(m_edit, "edit");
    m_edit->setToolTip(tr("修改时钟优先级"));

    m_bandwidth = overviewLabel(this, "lab_bandwith", 910, 0, 100, 40, 9);
    m_bandwidth->setText(tr("发送/接受带宽"));

    m_tip = new QPushButton(this);
    m_tip->setObjectName(QStringLiteral("tip_bt"));
    m_tip->setGeometry(1013, 13, 15, 15);
    setOverviewPicture(m_tip, "warning");

    m_edit->hide();
    m_edit->setCursor(Qt::PointingHandCursor);
    m_tip->hide();
    scaleRowChildren(this);
}

void ClockItemForm::setDeviceInfo(const QString &devId, const QString &name, const QString &ip,
                                  const QString &type)
{
    m_devId->setText(devId);
    m_devName->setText(name);
    m_ip->setText(ip);
    m_model->setText(type);
}

void ClockItemForm::setClockInfo(const QString &sync, const QString &ppm, const QString &masterSlave,
                                 const QString &priority)
{
    m_sync->setText(sync);
    m_ppm->setText(ppm);
    m_master->setText(masterSlave);
    m_priority->setText(priority);
}

void ClockItemForm::setBandwidth(const s_lib_dev *dev)
{
    const BandwidthTotals t = BandwidthEstimate::online(dev);
    m_bandwidth->setText(OverviewTexts::bandwidthText(t.rx, t.tx));
}

void ClockItemForm::setOfflineBandwidth(const Device_t *dev, const QList<Device_t *> &devices,
                                        const QList<OfflineMcast *> &streams)
{
    const BandwidthTotals t = BandwidthEstimate::offline(dev, devices, streams);
    m_bandwidth->setText(OverviewTexts::bandwidthText(t.rx, t.tx));
}

void ClockItemForm::setWarningTip(int type, bool isShow, const QString &msg)
{
    ::setWarningTip(m_tip, type, isShow, msg);
}

void ClockItemForm::hideWarningTip()
{
    m_tip->hide();
}

QString ClockItemForm::text(const char *labelName) const
{
    const QLabel *l = findChild<QLabel *>(QLatin1String(labelName));
    return l ? l->text() : QString();
}
