/*
 * Turns reply texts and model names into what the volume page shows. Level texts become a whole
 * meter reading plus the reported value, gain texts a bounded dB number, and model names the kind
 * of each input row. The functions keep no state; LevelOffsets alone remembers something, the
 * version verdict per device, which can be handed to levelWith() where levelOf() would compare
 * versions again.
 */
#include "volumerules.h"

#include "core/devmodellists.h"
#include "devicewindow/core/pmodel.h"
#include "versionutil.h"

#include <QtGlobal>
#include <cmath>

namespace VolumeRules {

bool levelNeedsOffset(const QString &version)
{
    // Compared as dotted numbers: "3.0.10" is not below "3.0.6"; an empty version is.
    return compareVersions(version, QStringLiteral("3.0.6")) < 0;
}

bool LevelOffsets::needsOffset(const QString &devId, const QString &version)
{
    const auto known = m_byDevice.constFind(devId);
    if (known != m_byDevice.constEnd() && known->version == version)
        return known->offset;
    // Few devices show levels at once: past the bound all are worked out again.
    if (known == m_byDevice.constEnd() && m_byDevice.size() >= kMaxDevices)
        m_byDevice.clear();
    // The iterator is dead after clear(), so it is not read from here on. A device with a changed
    // version has its entry overwritten and takes no new slot, so the bound applies to unknown
    // devices only.
    const bool offset = levelNeedsOffset(version);
    m_byDevice.insert(devId, Known{version, offset});
    return offset;
}

Level levelOf(const QString &text, const QString &version, bool analogInput)
{
    return levelWith(text, levelNeedsOffset(version), analogInput);
}

Level levelWith(const QString &text, bool offset, bool analogInput)
{
    const QString t = text == QLatin1String("-inf") ? QStringLiteral("-120") : text;
    Level l;
    bool ok = false;
    const double v = t.toDouble(&ok);
    l.value = ok && std::isfinite(v) ? v : 0;
    // Truncated toward zero, kept inside int before the cast.
    long long whole = static_cast<long long>(std::trunc(qBound(-1.0e6, l.value, 1.0e6)));
    // Only the meter is shifted: "-20.7" is cut to -20 and becomes -17, while value stays -20.7.
    // The bound has to follow the shift, since -1 becomes 2 and must show as 0.
    if (offset)
        whole += 3;
    const int low = analogInput ? -90 : -60;
    l.meter = int(qBound<long long>(low, whole, 0));
    return l;
}

float gainOf(const QString &text)
{
    if (text == QLatin1String("-inf"))
        return -60.0f;
    bool ok = false;
    const double v = text.toDouble(&ok);
    return float(clampDb(ok && std::isfinite(v) ? v : 0));
}

double clampDb(double db)
{
    // NaN fails the comparison and lands on -60; qBound() could not order it.
    if (!std::isfinite(db))
        return db > 0 ? 12.0 : -60.0;
    return qBound(-60.0, db, 12.0);
}

QString dbText(double db)
{
    // Trailing zeros are dropped: 12.0 reads "12" and -3.50 reads "-3.5".
    return QString::number(db, 'g', 6);
}

QPair<int, int> modelChannelCounts(const QString &model)
{
    if (model == QLatin1String("bridgebox_4i4o") || model == QLatin1String("kvr208") ||
        model == QLatin1String("kvr208a") || model == QLatin1String("kvr232"))
        return {4, 4};
    if (model == QLatin1String("kvr1616") || model == QLatin1String("kvr1616p"))
        return {16, 16};
    if (model == QLatin1String("kvr0808") || model == QLatin1String("kvr0808p"))
        return {8, 8};
    return {0, 0};
}

static bool isPlainPreampModel(const QString &model)
{
    return model == QLatin1String("kvr0808") || model == QLatin1String("kvr1616");
}

int analogInputKind(const QString &pageModel, const QString &announcedModel, const QString &model, int i)
{
    // For a list 6 model the channel count limits the preamp rows: with a count of 4, inputs 0 to
    // 3 qualify here and input 4 goes on to the model tests below.
    if (DevModelLists::contains(6, pageModel) && i < modelChannelCounts(pageModel).first)
        return PreampRow;
    if (isPModel(announcedModel) || isPlainPreampModel(model))
        return PreampRow;
    return FaderRow;
}

bool isPowerGainOem(const QString &pageModel, const QString &oemCode)
{
    return pageModel == QLatin1String("pyxb16d") && oemCode == QLatin1String("R000052");
}

bool isGainModel(const QString &pageModel, const QString &announcedModel, const QString &model,
                 const QString &oemCode)
{
    return DevModelLists::contains(6, pageModel) || isPModel(announcedModel) || isPlainPreampModel(model) ||
           isPowerGainOem(pageModel, oemCode);
}

bool preampOnly(const QString &announcedModel, const QString &model)
{
    return isPModel(announcedModel) || isPlainPreampModel(model);
}

QString preampStepText(int val)
{
    // The values are row numbers of the gain list a strip is built with, so 2 reads "20".
    switch (val) {
    case 0:
        return QStringLiteral("0");
    case 1:
        return QStringLiteral("15");
    case 2:
        return QStringLiteral("20");
    case 3:
        return QStringLiteral("24");
    default:
        return QString();
    }
}

int jumpTarget(const QString &text, int count, int offset)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Text "3" with count 16 and offset 16 gives 16 + 3 - 1 = 18. Empty text fails toInt() and
    // gives -1.
    if (!ok || n < 1 || n > count)
        return -1;
    return offset + n - 1;
}

QString fixedName(const QString &key, bool chinese)
{
    static const struct
    {
        const char *word;
        const char *cn;
        const char *en;
    } kinds[] = {{"In", "输入", "In"}, {"netIn", "网络输入", "NetIn"}, {"out", "输出", "Out"},
                 {"netOut", "网络输出", "NetOut"}};
    const QStringList parts = key.split(QLatin1Char(':'));
    bool ok = false;
    // value() yields an empty string when the key has no colon, so toInt() fails instead of the
    // list being read past its end.
    const int n = parts.value(1).toInt(&ok);
    if (parts.size() != 2 || !ok || n < 0)
        return QString();
    for (const auto &k : kinds) {
        // The word must match whole and in case: "netIn:3" becomes "NetIn4".
        if (parts.at(0) == QLatin1String(k.word))
            return (chinese ? QString::fromUtf8(k.cn) : QString::fromLatin1(k.en)) + QString::number(n + 1);
    }
    return QString();
}

} // namespace VolumeRules
