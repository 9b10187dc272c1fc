#pragma once

#include <QString>
#include <QtGlobal>

// What the DSPs of the device families can hold. Counts that come from files, stored programs and
// devices are checked against these before anything is sized from them: a count no device has
// could only exhaust memory and time (a matrix of 4096 x 4096 crosspoints is 270 MB of text).
namespace DspLimits {

// Channels of one bank (inputs or outputs). The large-matrix hosts carry up to 1536 network
// channels with local ones beside them; the other families far fewer.
constexpr int kLargeMatrixChannels = 2048;
constexpr int kChannels = 512;
// Echo-cancellation nodes and automixer nodes of one configuration.
constexpr int kAecNodes = 64;
constexpr int kAutomixNodes = 64;
// Blocks of one channel's chain. The load estimate gives a device at most (2 cores x 100 - 30
// reserve) = 170 load units at full capacity (factor 1: 48 kHz, any model but "pyx4d"), and the
// cheapest block, the noise gate, costs 0.17: 1000 of them fill the whole device on their own.
// Every other family or rate holds fewer.
constexpr int kChainBlocks = 1000;
// Coefficients of one FIR block: the largest block the diagram offers and the most a coefficient
// import takes.
constexpr int kFirTaps = 4096;

// The bank limit of a model's family; a model outside the large-matrix family (an empty one
// too) gets the smaller limit.
int channelLimit(const QString &model);
// Crosspoints of a matrix: every input and node column against every output.
qint64 crosspointLimit(const QString &model);

} // namespace DspLimits
