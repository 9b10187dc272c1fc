/*
 * Decides whether configuration texts carry crosspoint gains; an open scope on this thread, a
 * running archive transfer or the current device's version is enough by itself.
 */
#include "dsp/model/dspglobals.h"

#include "versionutil.h"

Q_LOGGING_CATEGORY(lcDspModel, "tl.dsp.model")

std::atomic<bool> g_archiveTransfer{false};
SharedText g_curDevVersion;

namespace {
// A depth rather than a flag, so an inner scope ending leaves the outer one in force.
thread_local int t_gainScopeDepth = 0;
} // namespace

MatrixGainScope::MatrixGainScope()
{
    ++t_gainScopeDepth;
}

MatrixGainScope::~MatrixGainScope()
{
    --t_gainScopeDepth;
}

bool hasMatrixGains(const QString &deviceVersion)
{
    return compareVersions(deviceVersion, g_matrixGainVersion) > 0;
}

bool matrixGainCondition()
{
    return t_gainScopeDepth > 0 || g_archiveTransfer.load() || hasMatrixGains(g_curDevVersion.get());
}
