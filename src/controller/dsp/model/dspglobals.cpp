#include "dsp/model/dspglobals.h"

#include "versionutil.h"

Q_LOGGING_CATEGORY(lcDspModel, "tl.dsp.model")

std::atomic<bool> g_archiveTransfer{false};
SharedText g_curDevVersion;

bool hasMatrixGains(const QString &deviceVersion)
{
    return compareVersions(deviceVersion, g_matrixGainVersion) > 0;
}

bool matrixGainCondition()
{
    return g_archiveTransfer.load() || hasMatrixGains(g_curDevVersion.get());
}
