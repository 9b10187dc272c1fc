/*
 * Turns a device's clock figures into the texts of its row; later steps override or extend what
 * earlier ones set, so their order matters.
 */
#include "clockrowrules.h"

#include "core/devmodellists.h"

namespace ClockRowRules {

bool hasEditablePriority(const QString &model)
{
    return DevModelLists::contains(4, model);
}

ClockRowTexts onlineTexts(const ClockRowInput &in, bool chinese)
{
    const QString master = chinese ? QStringLiteral("主") : QStringLiteral("Master");
    const QString slave = chinese ? QStringLiteral("从") : QStringLiteral("Slave");
    const QString locked = chinese ? QStringLiteral("已同步") : QStringLiteral("locked");
    const QString unlocked = chinese ? QStringLiteral("未同步") : QStringLiteral("unlock");

    ClockRowTexts t;
    const bool isMaster = in.myClkId == in.gmClkId;
    t.masterSlave = isMaster ? master : slave;
    t.sync = (in.ptpState == 2 || isMaster) ? locked : unlocked;
    // Replaces the texts worked out above, so this model's clock ids and PTP state have no effect.
    if (in.model == QLatin1String("vPcmDock")) {
        t.masterSlave = slave;
        t.sync = locked;
    }
    t.editable = hasEditablePriority(in.model);
    t.priority = t.editable ? QString::number(in.ptpPriority) : QStringLiteral("NA");
    const int asNumber = t.priority.toInt();
    // "NA" converts to 0 and so passes this range test unchanged, while a priority of -1 becomes
    // the dash.
    if (asNumber < 0 || asNumber > 255)
        t.priority = QStringLiteral("—");
    if (in.ptpDomain > 0)
        t.masterSlave += QStringLiteral(" (") + QString::number(in.ptpDomain) + QLatin1Char(')');
    t.ppm = QString::number(in.ppm);
    return t;
}

} // namespace ClockRowRules
