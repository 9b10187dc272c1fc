#pragma once

#include "dsp/model/dspdeviceinfo.h"

#include <QString>

#include <memory>

class CDeviceDspData;

// One message of the DSP link, read without touching the window: long configuration answers are
// read on a pool thread so the window keeps drawing meanwhile.
struct DspAnswerRead
{
    enum Outcome {
        Unreadable,  // no JSON object, or a "getConfig" reply without a "config" object
        NotConfig,   // another reply: the window routes it to its pages
        TooFewNodes, // a configuration without its three banks, taken as no answer
        WrongBanks,  // channels other than the device reported
        Refused,     // the configuration reader refused it
        Read,
    };

    Outcome outcome = Unreadable;
    // The configuration read, with the window's device information, when outcome is Read.
    std::shared_ptr<CDeviceDspData> data;

    // `info` is the window's device information (what "getVersion" reported); `deviceVersion` the
    // device's firmware version, which decides how old answers are read.
    static DspAnswerRead read(const QString &msg, const DspDeviceInfo &info, const QString &deviceVersion);

    // Frees a configuration on the pool (a long one takes a while). The task is its only owner:
    // hand it over once nothing else points into it.
    static void freeOnPool(std::unique_ptr<CDeviceDspData> retired);
};
