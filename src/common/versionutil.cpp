/*
 * Compares two versions part by part from the left, and the first part that differs in number, or
 * else in tail, decides.
 */
#include "versionutil.h"

#include <QStringList>

namespace {

struct VersionPart
{
    qulonglong number = 0;
    QString tail;
};

VersionPart splitPart(const QString &part)
{
    VersionPart result;
    int i = 0;
    while (i < part.size() && part.at(i).isDigit()) {
        // Digits beyond this bound are passed over but not added, which keeps the number under
        // 10^13 and clear of overflow.
        if (result.number < 1000000000000ULL)
            result.number = result.number * 10 + static_cast<qulonglong>(part.at(i).digitValue());
        ++i;
    }
    result.tail = part.mid(i);
    return result;
}

} // namespace

int compareVersions(const QString &a, const QString &b)
{
    const QString ta = a.trimmed();
    const QString tb = b.trimmed();
    if (ta.isEmpty() || tb.isEmpty())
        return (ta.isEmpty() ? 0 : 1) - (tb.isEmpty() ? 0 : 1);
    const QStringList pa = ta.split(QLatin1Char('.'));
    const QStringList pb = tb.split(QLatin1Char('.'));
    const int n = qMax(pa.size(), pb.size());
    for (int i = 0; i < n; ++i) {
        // A missing part splits into 0 and an empty tail, so "3.1" equals "3.1.0".
        const VersionPart x = splitPart(i < pa.size() ? pa.at(i) : QString());
        const VersionPart y = splitPart(i < pb.size() ? pb.at(i) : QString());
        if (x.number != y.number)
            return x.number < y.number ? -1 : 1;
        const int t = QString::compare(x.tail, y.tail);
        if (t != 0)
            return t < 0 ? -1 : 1;
    }
    return 0;
}
