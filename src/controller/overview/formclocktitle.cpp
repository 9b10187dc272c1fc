/*
 * Builds the heading line of the clock page: labels at fixed places on an inner panel, scaled once
 * at the end of the constructor. retranslate sets the translated texts during construction and
 * again on a language change.
 */
#include "formclocktitle.h"

#include "overviewwidgets.h"

#include <QEvent>
#include <QLabel>

FormClockTitle::FormClockTitle(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FormClockTitle"));
    resize(1070, 30);
    setStyleSheet(QStringLiteral("QWidget{background-color:transparent;}\n"));
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("title_clock_widget"));
    panel->setGeometry(0, 0, 1070, 30);
    // The panel's own sheet wins over the transparent background that the outer widget's sheet
    // gives to the widgets inside it.
    panel->setStyleSheet(
        QStringLiteral("background-color: rgba(33, 34, 39, 1);color:#FFA9A9B7;border:none;"));

    // Up to the priority column a label starts one pixel before the previous one ends, for example
    // 159 against 0 + 160; the last starts right at 803 + 90 = 893. A changed width therefore
    // shifts what follows.
    m_devName = overviewLabel(panel, "lab_devName", 0, 0, 160, 30, 9);
    m_model = overviewLabel(panel, "lab_model", 159, 0, 120, 30, 9);
    m_devId = overviewLabel(panel, "lab_devId", 278, 0, 160, 30, 9);
    m_ip = overviewLabel(panel, "lab_ip", 437, 0, 110, 30, 9);
    m_sync = overviewLabel(panel, "lab_sync", 546, 0, 120, 30, 9);
    m_sync->setMinimumSize(80, 20);
    auto *ppm = overviewLabel(panel, "lab_ppm", 665, 0, 65, 30, 9);
    ppm->setMinimumSize(65, 20);
    // Not translated, so retranslate leaves it out and no member is kept for it.
    ppm->setText(QStringLiteral("PPM"));
    m_master = overviewLabel(panel, "lab_master", 729, 0, 75, 30, 9);
    m_master->setMinimumSize(75, 20);
    m_priority = overviewLabel(panel, "priority_name", 803, 0, 90, 30, 9);
    m_priority->setMinimumSize(90, 20);
    m_bandwidth = overviewLabel(panel, "lab_elapsedtime", 893, 0, 130, 30, 9);
    m_bandwidth->setStyleSheet(QStringLiteral("background-color: rgba(33, 34, 39, 1);color:#FFA9A9B7;"));
    retranslate();
    scaleFormChildren(this);
}

void FormClockTitle::retranslate()
{
    m_devName->setText(tr("设备名称"));
    m_model->setText(tr("设备类型"));
    m_devId->setText(tr("设备ID"));
    m_ip->setText(tr("IP地址"));
    m_sync->setText(tr("同步状态"));
    m_master->setText(tr("主/从"));
    m_priority->setText(tr("时钟优先级"));
    m_bandwidth->setText(tr("Recv/Send Bandwidth"));
}

bool FormClockTitle::event(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    return QWidget::event(event);
}
