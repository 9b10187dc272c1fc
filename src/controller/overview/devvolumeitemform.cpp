/*
 * Shows one device's levels as a row. A record comes in through showRecord, which writes the name
 * and hands each reported cell to setLevels for its text and a font sized to the number of values.
 * The widget keeps no copy of the record, so a changed record has to be shown again.
 */
#include "devvolumeitemform.h"

#include "app/appglobals.h"
#include "overview/core/overviewtexts.h"
#include "overviewwidgets.h"

#include <QLabel>

DevVolumeItemForm::DevVolumeItemForm(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("DevVolumeItemForm"));
    resize(1070, 40);
    setStyleSheet(QStringLiteral("background:transparent;color:#FFA9A9B7;"));
    m_devName = overviewLabel(this, "lab_devName", 0, 0, 160, 40, 9);
    m_devName->setText(tr("设备名称"));
    // The four x offsets and widths equal those in DevVolumeTitleForm; change both together or the
    // cells leave their headings.
    m_analogIn = overviewLabel(this, "lab_analogin", 159, 0, 225, 40, 6);
    m_netIn = overviewLabel(this, "lab_netin", 380, 0, 225, 40, 6);
    m_analogOut = overviewLabel(this, "lab_analogout", 610, 0, 225, 40, 6);
    m_netOut = overviewLabel(this, "lab_netout", 840, 0, 225, 40, 6);
    scaleRowChildren(this);
}

QLabel *DevVolumeItemForm::label(const char *name) const
{
    return findChild<QLabel *>(QLatin1String(name));
}

void DevVolumeItemForm::showRecord(const DevVolumeRowRecord &r)
{
    // A null name keeps the text shown so far; an empty but non-null one blanks it.
    if (!r.devName.isNull())
        m_devName->setText(r.devName);
    const QPair<QLabel *, const DevVolumeRowRecord::Levels *> cells[] = {
        {m_analogIn, &r.phyIn}, {m_netIn, &r.netIn}, {m_analogOut, &r.phyOut}, {m_netOut, &r.netOut}};
    for (const auto &c : cells) {
        if (c.second->reported)
            setLevels(c.first, c.second->values);
        else
            c.first->clear();
    }
}

void DevVolumeItemForm::setLevels(QLabel *label, const QStringList &values)
{
    label->setText(OverviewTexts::levelText(values));
    fitLevelFont(label, values.size());
}

void DevVolumeItemForm::fitLevelFont(QLabel *label, int count)
{
    QFont f = label->font();
    // int() truncates and setPixelSize needs a value above 0, hence the floor of 1.
    f.setPixelSize(qMax(1, int(OverviewTexts::levelFontSize(count) * newAdjScale)));
    label->setFont(f);
}
