#pragma once

#include <QString>
#include <QStringList>

// Constant lists of device model codes that decide, per model, which pages and transports apply.
class DevModelLists
{
public:
    // Large-matrix host models, by model code (case-insensitive substring).
    static bool isLargeMatrixCode(QString model);
    // Large-matrix host models, by device name or id (case-insensitive substring).
    static bool isLargeMatrixName(QString text);

    // Whether model list n (0 to 11) holds the model code (exact, case-sensitive); an n outside
    // 0 to 11 holds nothing.
    static bool contains(int n, const QString &model);
    // The name a model code is shown under ("vPcmDock" is "VPX", most codes in upper case); any
    // other text comes back unchanged.
    static QString modelDisplayName(const QString &model);
    // False for the virtual sound card, by its code or its display name.
    static bool isNotVirtualCard(const QString &model);
    static const QStringList &list(int n);

    static const QStringList modelList0;  // consulted by no operation
    static const QStringList modelList1;  // maintenance page sends "reboot"
    static const QStringList modelList2;  // CPU clock controls ("cpuKHz")
    static const QStringList modelList3;  // sample rate can be changed
    static const QStringList modelList4;  // PTP settings
    static const QStringList modelList5;  // packet time can be changed
    static const QStringList modelList6;  // analog preamp gain and phantom power
    static const QStringList modelList7;  // consulted by no operation
    static const QStringList modelList8;  // consulted by no operation
    static const QStringList modelList9;  // on-board DSP
    static const QStringList modelList10; // device configuration text ("getCfg"/"setCfg")
    static const QStringList modelList11; // large DSP matrix
};
