#pragma once

#include <QString>

class CDeviceDspData;
class DspBlockBaseForm;
struct Device_t;

// Builds the editor of the block at (channel, block) without a parent; null when the
// configuration holds no block there. suffix gets the kind's title suffix (a diagram source
// text); the EQ, high-pass and low-pass blocks share one editor per channel.
DspBlockBaseForm *makeBlockEditor(CDeviceDspData *data, const QString &devId, Device_t *offlineDev,
                                  int chIndex, int blockIndex, bool isInput, const char **suffix);
