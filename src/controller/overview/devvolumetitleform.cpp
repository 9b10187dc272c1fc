/*
 * Builds the heading line above the level columns. The labels sit on an inner panel whose style
 * sheet has no selector and so reaches them too. Their texts come from retranslate, which runs
 * once during construction and again on a language change.
 */
#include "devvolumetitleform.h"

#include "overviewwidgets.h"

#include <QEvent>
#include <QLabel>

DevVolumeTitleForm::DevVolumeTitleForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DevVolumeTitleForm"));
    resize(1070, 30);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("title_clock_widget"));
    panel->setGeometry(0, 0, 1070, 30);
    panel->setStyleSheet(
        QStringLiteral("background-color: rgba(33, 34, 39, 1);color:#FFA9A9B7;border:none;"));
    m_devName = overviewLabel(panel, "lab_devName", 0, 0, 160, 30, 9);
    m_analogIn = overviewLabel(panel, "lab_analogin", 159, 0, 225, 30, 9);
    m_netIn = overviewLabel(panel, "lab_netin", 380, 0, 225, 30, 9);
    m_analogOut = overviewLabel(panel, "lab_analogout", 610, 0, 225, 30, 9);
    m_netOut = overviewLabel(panel, "lab_netout", 840, 0, 225, 30, 9);
    m_netOut->setMinimumSize(80, 20);
    retranslate();
    scaleFormChildren(this);
}

void DevVolumeTitleForm::retranslate()
{
    m_devName->setText(tr("设备名称"));
    m_analogIn->setText(tr("模拟输入(dBFS)"));
    m_netIn->setText(tr("网络输入(dBFS)"));
    m_analogOut->setText(tr("模拟输出(dBFS)"));
    m_netOut->setText(tr("网络输出(dBFS)"));
}

bool DevVolumeTitleForm::event(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // The base class still gets the event, so QWidget's own handling of a language change is kept.
    return QWidget::event(event);
}
