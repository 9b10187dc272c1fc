#pragma once

#include "dsp/model/sharedtext.h"

#include <QLatin1String>
#include <QLoggingCategory>

#include <atomic>

Q_DECLARE_LOGGING_CATEGORY(lcDspModel)

// Set while an archive is exported from or loaded onto devices: the DSP configuration JSON then
// always carries the matrix crosspoint gains.
extern std::atomic<bool> g_archiveTransfer;

// Firmware version of the device whose DSP configuration is being handled (empty at start).
extern SharedText g_curDevVersion;

// Devices with a firmware above this version have matrix crosspoint gains.
inline const QLatin1String g_matrixGainVersion("3.1.0");

// Devices up to this firmware expect the automixer mask words without their position bits.
inline const QLatin1String g_automixMaskPositionVersion("3.1.2");

// True when a device of that firmware version has matrix crosspoint gains.
bool hasMatrixGains(const QString &deviceVersion);

// True when the configuration JSON writes and reads the crosspoint gains ("gainArr") right now.
bool matrixGainCondition();

// While one lives, matrixGainCondition() holds on the thread that made it, whatever device was
// handled last: the offline project's own files always keep the crosspoint gains. Other threads
// are not affected. Keep it around conversions only, never across event processing.
class MatrixGainScope
{
public:
    MatrixGainScope();
    ~MatrixGainScope();
    MatrixGainScope(const MatrixGainScope &) = delete;
    MatrixGainScope &operator=(const MatrixGainScope &) = delete;
};
