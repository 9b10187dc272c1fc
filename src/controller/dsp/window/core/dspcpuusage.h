#pragma once

#include <QJsonArray>
#include <QString>

// The DSP load of one DSP window's device: what the device reports ("getCpuUsage") and the
// diagram's own estimate. Each window has its own, so one device's load never refuses blocks on
// another. GUI thread only.
class DspCpuUsage
{
public:
    // The reported load above which blocks are not switched on.
    static constexpr int kLimit = 90;

    int avg = 0;
    int min = 0;
    int max = 99;
    double factor = 1.0;
    int cores = 2;
    double used = 0.0;
    int reserve = 10;

    // Takes a "getCpuUsage" reply's "arr" (entries as decimal texts). An empty or unreadable
    // array leaves the record as it was and gives false.
    bool applyReport(const QJsonArray &arr);
    // "CPU:35-41(%)" for ["35","41"].
    static QString labelText(const QJsonArray &arr);
    // The estimate as a percentage: used / ((cores x 100 - reserve) x factor) x 100, truncated,
    // at most 99; 99 when the capacity is not positive.
    int estimatePercent() const;
    // Whether switching a block on is refused: online by the device's reported average, offline
    // (no report ever taken) by this window's own estimate.
    bool overLimit() const;
    bool hasReport() const { return m_reported; }
    // The estimate fields back to their start values.
    void resetEstimate();

private:
    bool m_reported = false;
};
