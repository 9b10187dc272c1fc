/*
 * Turns the device's configuration text into ten values and back, and gives the choices for each.
 * Everything is tied together by the key's index: parse() places a value at it, choices() switches
 * on it and build() writes in its order. A read text goes through parse() to the grid,
 * carryEdits() merges a newer one with the user's changes, and textToSend() picks what leaves. The
 * functions keep no state between calls.
 */
#include "tools/core/baseconfigtext.h"

namespace BaseConfigText {

namespace {

// The position here is the index used by the switch in choices() and by the value lists, so a key
// moved here must move there as well.
const char *const kKeys[kKeyCount] = {"chNum_phyRx", "chNum_phyTx", "chNum_dspFromNet", "chNum_dspToNet",
                                      "sampleRate",  "fmtType",     "fmtIndex",         "mclk",
                                      "inv_lrclk",   "inv_bclk"};

// Includes n itself: upTo(2) gives 0, 1, 2, and upTo(0) still gives "0".
QStringList upTo(int n)
{
    QStringList out;
    for (int i = 0; i <= n; ++i)
        out << QString::number(i);
    return out;
}

} // namespace

const char *key(int k)
{
    return k >= 0 && k < kKeyCount ? kKeys[k] : "";
}

// Compares exactly, so a key with other case or a blank beside it gives -1.
int keyIndex(const QString &name)
{
    for (int k = 0; k < kKeyCount; ++k) {
        if (name == QLatin1String(kKeys[k]))
            return k;
    }
    return -1;
}

ChannelCounts baseChannelCounts(const QString &model)
{
    struct Row
    {
        const char *models;
        ChannelCounts counts;
    };
    // The counts stand in the struct's order, analogIn, netIn, analogOut, netOut, which is not the
    // order of the keys: {8, 4, 8, 4} means 8 analog and 4 network channels each way.
    static const Row rows[] = {
        {"pyx2 pyx2d", {2, 2, 2, 2}},
        {"pyx4 pyx4d pyx4da 4917", {4, 4, 4, 4}},
        {"pyxule pyxb8 pyxb8d pyxu8d", {8, 8, 8, 8}},
        {"kvr08d", {8, 4, 8, 4}},
        {"pyxu16 pyxb16 pyxu16d pyxb16d 4951", {16, 16, 16, 16}},
        {"pyxu32 pyxb32 4983", {32, 32, 32, 32}},
        {"wbt24", {24, 24, 24, 24}},
    };
    for (const Row &r : rows) {
        // Split into whole names, since a plain text search for "pyx2" would also succeed inside
        // "pyx2d".
        if (QString::fromLatin1(r.models).split(QLatin1Char(' ')).contains(model))
            return r.counts;
    }
    return {};
}

QStringList choices(int k, const QString &model)
{
    // A model not in the table has counts of zero, so its channel keys offer only "0".
    const ChannelCounts c = baseChannelCounts(model);
    switch (k) {
    case 0:
        return upTo(c.analogIn);
    case 1:
        return upTo(c.analogOut);
    case 2:
        return upTo(c.netIn);
    case 3:
        return upTo(c.netOut);
    case 4:
        return {QStringLiteral("48000"), QStringLiteral("96000"), QStringLiteral("192000")};
    case 5:
        return {QStringLiteral("tdmI2s"), QStringLiteral("tdm"), QStringLiteral("i2s")};
    case 6:
        return upTo(10);
    case 7:
        return {QStringLiteral("12288000"), QStringLiteral("24576000"), QStringLiteral("49152000")};
    case 8:
    case 9:
        return {QStringLiteral("0"), QStringLiteral("1")};
    default:
        return {};
    }
}

QStringList parse(const QString &text)
{
    QStringList values;
    // All ten places exist before any line is read, so values[k] is always a valid index.
    for (int k = 0; k < kKeyCount; ++k)
        values << QString();
    if (!text.contains(QLatin1Char('\n')))
        return values;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QLatin1Char('='));
        if (parts.size() < 2)
            continue;
        // Lines with an unknown key are dropped, so build() does not bring them back.
        const int k = keyIndex(parts.at(0));
        if (k >= 0)
            values[k] = parts.at(1);
    }
    return values;
}

QString build(const QStringList &values)
{
    QString out;
    for (int k = 0; k < kKeyCount && k < values.size(); ++k) {
        // The trim serves only this test; a value is written with its blanks.
        if (values.at(k).trimmed().isEmpty())
            continue;
        out += QLatin1String(kKeys[k]) + QLatin1Char('=') + values.at(k);
        if (k != kKeyCount - 1)
            out += QLatin1Char('\n');
    }
    return out;
}

QString textToSend(const QString &boxText, const QString &lastReceived, const QStringList &gridValues)
{
    if (boxText != lastReceived && !boxText.contains(QLatin1String("Not")))
        return boxText;
    return build(gridValues);
}

// With 48000 read and 192000 now on the device, a grid still at 48000 takes 192000, while one set
// to 96000 keeps 96000. Lists shorter than ten count as blank at the end.
QStringList carryEdits(const QStringList &readValues, const QStringList &gridValues,
                       const QStringList &deviceValues)
{
    QStringList values;
    for (int k = 0; k < kKeyCount; ++k) {
        const QString grid = gridValues.value(k);
        values << (grid != readValues.value(k) ? grid : deviceValues.value(k));
    }
    return values;
}

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace BaseConfigText
