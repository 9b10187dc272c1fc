/*
 * Keeps the texts of one device row apart from the widget that draws them. The three record
 * setters turn raw values into display texts, putting a placeholder or "NA" where there is nothing
 * to show, and showRecord copies these texts into nine labels and sets the offline look and the
 * warning button. setBaseInfo must run before setStreamInfo, which reads the stored type, and
 * setRuntimeInfo must come after setStreamInfo, which resets uptime and temperature.
 */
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
    // Comes last, when the labels and the warning button all exist with the unscaled geometry
    // written above.
    scaleRowChildren(this);
}

void NetStateRowRecord::setBaseInfo(const QString &version, const QString &devId, const QString &name,
                                    const QString &displayModel, const QString &typeText)
{
    // A virtual card model replaces the version altogether: "1.2" becomes "NA" just as an empty
    // version does. For other models an empty version becomes the placeholder.
    QString shown = version.isEmpty() ? noValueText() : version;
    if (!DevModelLists::isNotVirtualCard(displayModel))
        shown = QStringLiteral("NA");
    this->devId = devId;
    devName = name;
    type = typeText;
    this->version = shown;
}

void NetStateRowRecord::setStreamInfo(const QString &sampleRate, const QString &packetTime,
                                      const QString &latency)
{
    this->sampleRate = sampleRate;
    this->packetTime = packetTime;
    this->latency = latency;
    // Tests the type text stored by setBaseInfo, not the display model. Whatever uptime and
    // temperature the record held is lost here, even when only the latency changed.
    const bool na = !DevModelLists::isNotVirtualCard(type) || type == QLatin1String("NA");
    uptime = na ? QStringLiteral("NA") : noValueText();
    temperature = na ? QStringLiteral("NA") : noValueText();
}

void NetStateRowRecord::setRuntimeInfo(const QString &uptime, const QString &temperature)
{
    this->uptime = uptime.isEmpty() ? noValueText() : uptime;
    this->temperature = temperature.isEmpty() ? noValueText() : temperature;
}

qint64 NetStateRowRecord::uptimeSeconds() const
{
    return OverviewTexts::uptimeSeconds(uptime);
}

void NetStateItemForm::showRecord(const NetStateRowRecord &r)
{
    const QPair<QLabel *, const QString *> cells[] = {
        {m_devName, &r.devName},       {m_type, &r.type},
        {m_devId, &r.devId},           {m_sampleRate, &r.sampleRate},
        {m_packetTime, &r.packetTime}, {m_latency, &r.latency},
        {m_version, &r.version},       {m_temperature, &r.temperature},
        {m_uptime, &r.uptime}};
    for (const auto &c : cells) {
        // A null text leaves the label as it was, at first the caption from the constructor. An
        // empty text that is not null does clear the cell.
        if (!c.second->isNull())
            c.first->setText(*c.second);
    }
    setRowLook(this, r.offline);
    ::setWarningTip(m_tip, r.tipType, r.tipShown, r.tipMsg);
}

QString NetStateItemForm::text(const char *labelName) const
{
    // The search goes through all descendants, so it reaches labels below the background widget.
    // An unknown name gives a null string.
    const QLabel *l = findChild<QLabel *>(QLatin1String(labelName));
    return l ? l->text() : QString();
}
