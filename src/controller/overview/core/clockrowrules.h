#pragma once

#include <QString>

// What a clock row shows of an online device.
struct ClockRowInput
{
    QString model; // the record's current model
    int ptpPriority = -1;
    int ptpDomain = -1;
    QString myClkId;
    QString gmClkId;
    int ptpState = 0;
    int ppm = 0;
};

struct ClockRowTexts
{
    QString sync;
    QString ppm;
    QString masterSlave;
    QString priority;
    bool editable = false; // the priority's edit button is shown
};

namespace ClockRowRules {

// Master when the device is its own grandmaster; locked when PTP state 2 or master; the virtual
// sound card always counts as a locked slave; the priority only for models that have one and
// within 0 to 255 ("—" otherwise).
ClockRowTexts onlineTexts(const ClockRowInput &in, bool chinese);
// Models whose PTP priority can be changed.
bool hasEditablePriority(const QString &model);

} // namespace ClockRowRules
