// Times the volume page's level rule per level value: the version compared for each value, as the
// page did, against the offset worked out once per device (LevelOffsets). A reply holds 16 levels;
// 8 devices' pages take turns.
// Usage: bench_volumelevels [replies]   replies default 200000

#include "volume/core/volumerules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

namespace {

// Both the number of texts in a reply and the loop count of the two rule-only runs, so the
// division in run() fits all four figures.
constexpr int kLevelsPerReply = 16;
constexpr int kDevices = 8;

struct Figures
{
    double nsPerLevel = 0;
    // Sum of what the rule returned. It keeps the results in use, so the timed work can't be
    // dropped as dead, and main() compares the sums of paired runs.
    long long sink = 0;
};

// A template rather than a std::function: each lambda keeps its own type and can be inlined, where
// an indirect call would add its cost to the figure.
template<typename Rule>
Figures run(int replies, const QStringList &texts, const QStringList &devIds, const QStringList &versions,
            Rule rule)
{
    Figures f;
    QElapsedTimer t;
    t.start();
    for (int r = 0; r < replies; ++r) {
        // Replies 0 to 7 go to devices 0 to 7 and reply 8 starts again at device 0, so consecutive
        // replies differ in device and version.
        const int d = r % kDevices;
        f.sink += rule(texts, devIds.at(d), versions.at(d));
    }
    // Widened before multiplying: as int, replies * 16 would overflow from 134217728 replies on.
    f.nsPerLevel = double(t.nsecsElapsed()) / (double(replies) * kLevelsPerReply);
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // toInt() gives 0 for text that is no number, and qMax lifts 0 and negatives to 1, so run()
    // never divides by zero.
    const int replies = argc > 1 ? qMax(1, QString::fromLatin1(argv[1]).toInt()) : 200000;
    QStringList texts;
    // Values 0, 5, 10 and 15 are "-inf"; the others run from -3.5 down to -49.0.
    for (int i = 0; i < kLevelsPerReply; ++i)
        texts << (i % 5 == 0 ? QStringLiteral("-inf") : QString::number(-3.5 * i, 'f', 1));
    QStringList devIds;
    QStringList versions;
    for (int d = 0; d < kDevices; ++d) {
        devIds << QStringLiteral("DEV%1").arg(d);
        versions << (d % 2 ? QStringLiteral("3.0.5") : QStringLiteral("3.1.12"));
    }

    const Figures before = run(replies, texts, devIds, versions,
                               [](const QStringList &levels, const QString &, const QString &version) {
                                   long long sum = 0;
                                   for (const QString &text : levels)
                                       sum += VolumeRules::levelOf(text, version, false).meter;
                                   return sum;
                               });
    // Lives outside the lambda and is captured by reference, so its state lasts from reply to
    // reply.
    VolumeRules::LevelOffsets offsets;
    const Figures after =
        run(replies, texts, devIds, versions,
            [&offsets](const QStringList &levels, const QString &devId, const QString &version) {
                const bool offset = offsets.needsOffset(devId, version);
                long long sum = 0;
                for (const QString &text : levels)
                    sum += VolumeRules::levelWith(text, offset, false).meter;
                return sum;
            });
    // The rule alone, per call.
    const Figures compare = run(replies, texts, devIds, versions,
                                [](const QStringList &, const QString &, const QString &version) {
                                    long long n = 0;
                                    for (int i = 0; i < kLevelsPerReply; ++i)
                                        n += VolumeRules::levelNeedsOffset(version);
                                    return n;
                                });
    // A separate object, so this run doesn't start from the state the run above left behind.
    VolumeRules::LevelOffsets cached;
    const Figures lookup = run(replies, texts, devIds, versions,
                               [&cached](const QStringList &, const QString &devId, const QString &version) {
                                   long long n = 0;
                                   for (int i = 0; i < kLevelsPerReply; ++i)
                                       n += cached.needsOffset(devId, version);
                                   return n;
                               });
    std::printf("levels: %d replies of %d values, %d devices\n", replies, kLevelsPerReply, kDevices);
    std::printf("per level, version compared each time: %8.1f ns\n", before.nsPerLevel);
    std::printf("per level, offset once per device:     %8.1f ns\n", after.nsPerLevel);
    std::printf("offset rule per call, compareVersions:  %8.1f ns\n", compare.nsPerLevel);
    std::printf("offset rule per call, LevelOffsets:     %8.1f ns\n", lookup.nsPerLevel);
    std::printf("(checks %lld %lld %lld %lld)\n", before.sink, after.sink, compare.sink, lookup.sink);
    // Exit code 1 when the two ways of a pair disagree, so a faster figure with different results
    // doesn't pass.
    return before.sink == after.sink && compare.sink == lookup.sink ? 0 : 1;
}
