/*
 * Draws one row of the clock page from a record that the page owns. The constructor creates the
 * labels and buttons with captions as their first texts, and showRecord then replaces them each
 * time the record changes. The row stores neither the record nor its index; the index lives on
 * only as the edit button's object name, which the page reads on a click.
 */
#include "clockitemform.h"

#include "app/appglobals.h"
#include "clockform.h"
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
    // Comes after the children have been created and given their unscaled geometry, which is what
    // it works from.
    scaleRowChildren(this);
}

void ClockItemForm::showRecord(const ClockRowRecord &r, int index)
{
    // Pairs each label with a pointer into the record. The pointers are used only within this
    // call, so the row does not depend on the record staying in place.
    const QPair<QLabel *, const QString *> cells[] = {{m_devName, &r.devName},    {m_model, &r.model},
                                                      {m_devId, &r.devId},        {m_ip, &r.ip},
                                                      {m_sync, &r.sync},          {m_ppm, &r.ppm},
                                                      {m_master, &r.masterSlave}, {m_priority, &r.priority},
                                                      {m_bandwidth, &r.bandwidth}};
    for (const auto &c : cells) {
        // Null and empty differ here: an empty text clears the label, a null one leaves it as it
        // is.
        if (!c.second->isNull())
            c.first->setText(*c.second);
    }
    setRowLook(this, r.offline);
    // Rewritten on every call, so the name follows the index passed in; the page turns it back
    // into a number.
    m_edit->setObjectName(QString::number(index));
    if (r.editable) {
        // Fractions are cut off: adjScale 1.5 gives 37 by 24.
        m_edit->setFixedSize(int(25 * adjScale), int(16 * adjScale));
        m_edit->show();
    } else {
        m_edit->hide();
    }
    ::setWarningTip(m_tip, r.tipType, r.tipShown, r.tipMsg);
}

// Finds a label by the object name given in the constructor, such as "lab_ip". An unknown name
// gives a null string.
QString ClockItemForm::text(const char *labelName) const
{
    const QLabel *l = findChild<QLabel *>(QLatin1String(labelName));
    return l ? l->text() : QString();
}
