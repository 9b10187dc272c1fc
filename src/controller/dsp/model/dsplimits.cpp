/*
 * Derives the matrix size limit from the channel limit of the model's family.
 */
#include "dsp/model/dsplimits.h"

#include "core/devmodellists.h"

int DspLimits::channelLimit(const QString &model)
{
    return DevModelLists::isLargeMatrixCode(model) ? kLargeMatrixChannels : kChannels;
}

qint64 DspLimits::crosspointLimit(const QString &model)
{
    const qint64 channels = channelLimit(model);
    // With 512 channels: (512 + 64 + 64) * 512 = 327680.
    return (channels + kAecNodes + kAutomixNodes) * channels;
}
