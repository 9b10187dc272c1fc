#pragma once

#include <QString>
#include <QStringList>

// What a device reported about its DSP ("getVersion", and "str" of "getCustomStr").
struct DspDeviceInfo
{
    QString version;
    QString dspVer;
    QString model;
    int chNumIn = 0;  // all DSP inputs
    int chNumOut = 0; // all DSP outputs
    QString memory;
    QStringList funcList;
    QString customStr;
};
