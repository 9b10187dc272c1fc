/*
 * Keeps a device's reported load next to an estimate computed from the diagram's figures, and
 * decides from one of them whether the limit is exceeded.
 */
#include "dspcpuusage.h"

#include <QStringList>

bool DspCpuUsage::applyReport(const QJsonArray &arr)
{
    if (arr.isEmpty())
        return false;
    // Collected in locals, so a bad entry further on leaves the fields untouched.
    qint64 sum = 0;
    int lo = 100;
    int hi = 0;
    for (const QJsonValue &v : arr) {
        bool ok = false;
        const int n = v.isString() ? v.toString().toInt(&ok) : (v.isDouble() ? (ok = true, v.toInt()) : 0);
        if (!ok)
            return false;
        sum += n;
        lo = qMin(lo, n);
        hi = qMax(hi, n);
    }
    // Truncated: 35 and 42 give 38.
    avg = int(double(sum) / double(arr.size()));
    min = lo;
    max = hi;
    m_reported = true;
    return true;
}

QString DspCpuUsage::labelText(const QJsonArray &arr)
{
    QStringList parts;
    for (const QJsonValue &v : arr)
        parts << (v.isDouble() ? QString::number(v.toInt()) : v.toString());
    return QStringLiteral("CPU:") + parts.join(QLatin1Char('-')) + QStringLiteral("(%)");
}

int DspCpuUsage::estimatePercent() const
{
    // With the start values this is (200 - 10) * 1 = 190, so used = 95 gives 50 percent.
    const double capacity = (cores * 100.0 - reserve) * factor;
    if (capacity <= 0)
        return 99;
    const double percent = used / capacity * 100.0;
    return percent >= 99.0 ? 99 : qMax(0, int(percent));
}

bool DspCpuUsage::overLimit() const
{
    return m_reported ? avg > kLimit : estimatePercent() > kLimit;
}

// The reported figures stay: after a report, overLimit still goes by avg.
void DspCpuUsage::resetEstimate()
{
    factor = 1.0;
    cores = 2;
    used = 0.0;
    reserve = 10;
}
