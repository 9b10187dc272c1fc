#pragma once

#include <QString>

class CDeviceDspData;

// Reader of the configuration of stored programs in the old format (configuration versions 1 to
// 3): EQ bands as runs of elements, "triggerDb" for "trigDb", echo-cancellation inputs as bit
// masks, no automixer.
class DspProgramJson
{
public:
    // Appends what the text describes to a freshly constructed configuration. False, with
    // nothing changed, when the text is not a JSON object or needs more than the family of the
    // configuration's model holds (DspLimits; no model: the smaller families). Matrix entries
    // and mask bits beyond the configuration's sizes are ignored.
    static bool read(const QString &configText, CDeviceDspData &fresh);
};
