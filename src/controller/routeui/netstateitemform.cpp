#include "netstateitemform.h"

#include "core/devmodellists.h"
#include "overview/core/overviewtexts.h"
#include "overview/overviewwidgets.h"

#include <QLabel>
#include <QPushButton>

NetStateItemForm::NetStateItemForm(QWidget *parent)
    : QWidget(parent)
{
    initOverviewResources();
    setObjectName(QStringLiteral("NetStateItemForm"));
    resize(1070, 40);
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("QWidget{background-color:transparent;color:#FFA9A9B7;}\n"));
    auto *background = new QWidget(this);
    background->setObjectName(QStringLiteral("widget_3"));
    background->setGeometry(0, 0, 1070, 40);
    background->setMouseTracking(true);

    m_devName = overviewLabel(background, "lab_devName", 0, 0, 160, 40, 9);
    m_devName->setText(tr("设备名称"));
    m_type = overviewLabel(background, "lab_type", 159, 0, 120, 40, 9);
    m_type->setText(tr("设备类型"));
    m_devId = overviewLabel(background, "lab_devId", 278, 0, 160, 40, 9);
    m_devId->setText(tr("设备ID"));
    m_sampleRate = overviewLabel(background, "lab_samplerate", 438, 0, 90, 40, 9);
    m_sampleRate->setText(tr("采样率"));
    m_packetTime = overviewLabel(background, "lab_packettime", 528, 0, 95, 40, 9);
    m_packetTime->setText(tr("包时间"));
    m_latency = overviewLabel(background, "lab_latency", 623, 0, 100, 40, 9);
    m_latency->setText(tr("网络延迟"));
    m_version = overviewLabel(background, "lab_version", 723, 0, 78, 40, 9);
    m_version->setText(tr("版本"));
    m_temperature = overviewLabel(background, "lab_temperature", 801, 0, 90, 40, 9);
    m_temperature->setText(tr("温度"));
    m_uptime = overviewLabel(background, "lab_elapsedtime", 891, 0, 100, 40, 9);
    m_uptime->setText(tr("运行时间"));

    m_tip = new QPushButton(background);
    m_tip->setObjectName(QStringLiteral("tip_bt"));
    m_tip->setGeometry(1005, 13, 15, 15);
    m_tip->setFont(QFont(QStringLiteral("黑体"), 12));
    setOverviewPicture(m_tip, "warning");
    m_tip->hide();
    scaleRowChildren(this);
}

void NetStateItemForm::setBaseInfo(const QString &version, const QString &devId, const QString &name,
                                   const QString &displayModel, const QString &typeText)
{
    QString shown = version.isEmpty() ? noValueText() : version;
    if (!DevModelLists::isNotVirtualCard(displayModel))
        shown = QStringLiteral("NA");
    m_devId->setText(devId);
    m_devName->setText(name);
    m_type->setText(typeText);
    m_version->setText(shown);
}

void NetStateItemForm::setStreamInfo(const QString &sampleRate, const QString &packetTime,
                                     const QString &latency)
{
    m_sampleRate->setText(sampleRate);
    m_packetTime->setText(packetTime);
    m_latency->setText(latency);
    const QString type = m_type->text();
    const bool na = !DevModelLists::isNotVirtualCard(type) || type == QLatin1String("NA");
    m_uptime->setText(na ? QStringLiteral("NA") : noValueText());
    m_temperature->setText(na ? QStringLiteral("NA") : noValueText());
}

void NetStateItemForm::setRuntimeInfo(const QString &uptime, const QString &temperature)
{
    m_uptime->setText(uptime.isEmpty() ? noValueText() : uptime);
    m_temperature->setText(temperature.isEmpty() ? noValueText() : temperature);
}

QString NetStateItemForm::devIdText() const
{
    return m_devId->text();
}

int NetStateItemForm::uptimeSeconds() const
{
    return OverviewTexts::uptimeSeconds(m_uptime->text());
}

void NetStateItemForm::setTipHidden(bool hidden)
{
    m_tip->setHidden(hidden);
}

void NetStateItemForm::setWarningTip(int type, bool isShow, const QString &msg)
{
    ::setWarningTip(m_tip, type, isShow, msg);
}

QString NetStateItemForm::text(const char *labelName) const
{
    const QLabel *l = findChild<QLabel *>(QLatin1String(labelName));
    return l ? l->text() : QString();
}
