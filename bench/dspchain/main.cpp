// The DSP window over long block chains: a 64 x 64 device whose every channel holds the longest
// chain the reader takes, its "getConfig" answer accepted by the window (read, then drawn by the
// diagram, the channel page and the matrix page) and the posted layout work done. Prints the
// GUI-thread time of the first load (the widgets are made then) and of reloads. Target: under
// 100 ms.
//
// bench_dspchain [blocks per chain, default the reader's bound] [runs, default 5]
//                [--first-input-only] [-platform xcb|offscreen]

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/climititem.h"
#include "dsp/model/coutputchannel.h"
#include "dsp/model/dsplimits.h"
#include "dsp/window/devdspdialog.h"
#include "pvo_lib/libhooks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kChannels = 64;
const char *const kDevId = "BENCH-CHAIN";

template<class Channel> void fill(const QList<Channel *> &channels, int blocks, int upTo)
{
    for (int c = 0; c < channels.size() && c < upTo; ++c) {
        QList<CBaseItem *> items;
        items.reserve(blocks);
        for (int b = 0; b < blocks; ++b) {
            auto *item = new CLimitItem;
            item->setParamFloat1(float(-(b % 40)));
            item->setBypass(b % 3 == 0);
            items.append(item);
        }
        channels.at(c)->setItems(items);
    }
}

// The device's answer: every input and output with `blocks` limiters (only input 0 when asked).
QString configAnswer(int blocks, bool firstInputOnly)
{
    CDeviceDspData data;
    data.deviceInfo()->chNumIn = kChannels;
    data.deviceInfo()->chNumOut = kChannels;
    data.buildDefaultChannels();
    fill(data.getInputChannels(), blocks, firstInputOnly ? 1 : kChannels);
    if (!firstInputOnly)
        fill(data.getOutputChannels(), blocks, kChannels);
    const QString text = data.toJson();
    return QStringLiteral("{\"ops\":\"getConfig\",\"result\":\"succ\",") + text.mid(1);
}

double at(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v.at(std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5)));
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> args(argv, argv + argc);
    bool platformGiven = false;
    for (int i = 1; i < argc; ++i)
        platformGiven = platformGiven || qstrcmp(argv[i], "-platform") == 0;
    char platform[] = "-platform";
    char offscreen[] = "offscreen";
    if (!platformGiven) {
        args.push_back(platform);
        args.push_back(offscreen);
    }
    int n = int(args.size());
    QApplication app(n, args.data());
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\ntl.*=false"));
    QStringList rest = QCoreApplication::arguments().mid(1);
    const bool firstInputOnly = rest.removeAll(QStringLiteral("--first-input-only")) > 0;
    const int blocksArg = rest.value(0).toInt();
    const int blocks = blocksArg > 0 ? blocksArg : DspLimits::kChainBlocks;
    const int runs = std::max(1, rest.value(1).toInt() > 0 ? rest.value(1).toInt() : 5);

    // Nothing leaves the process: the hook only counts.
    int sent = 0;
    setSendUdpHook([&sent](const char *, int length, uint32_t, uint16_t) {
        ++sent;
        return length;
    });
    g_workMode = 0;
    s_dev_detail rec;
    rec.devId = QString::fromLatin1(kDevId);
    rec.ip = QHostAddress(QStringLiteral("192.0.2.10")).toIPv4Address();
    rec.model = QStringLiteral("kvr208");
    // A model reached at a second address the registry does not know: the window opens no link,
    // the answers are handed to it here.
    rec.devModel = QStringLiteral("kvr0808p");
    rec.version = QStringLiteral("3.1.10");
    rec.sampleRate = 48000;
    for (int i = 0; i < kChannels / 2; ++i) {
        rec.phyRxChNameList << QStringLiteral("mic%1").arg(i + 1);
        rec.phyTxChNameList << QStringLiteral("line%1").arg(i + 1);
        rec.rxChNameList << QStringLiteral("net-in%1").arg(i + 1);
        rec.txChNameList << QStringLiteral("net-out%1").arg(i + 1);
    }
    g_deviceRegistry->insertDevDetail(rec);

    DevDspDialog w(nullptr, rec.devId);
    w.initOnlineUi(rec.devId);
    w.show();
    QCoreApplication::processEvents();
    const QJsonObject version{{"chNumIn", QString::number(kChannels)},
                              {"chNumOut", QString::number(kChannels)},
                              {"devId", rec.devId},
                              {"dspVer", "1.0"},
                              {"funcList", "fir,automix,rtc"},
                              {"model", "kvr208"},
                              {"ops", "getVersion"},
                              {"result", "succ"},
                              {"uiTag", "dspUiTag"},
                              {"version", rec.version}};
    w.handleDeviceMsg(QString::fromUtf8(QJsonDocument(version).toJson(QJsonDocument::Compact)));

    const QString answer = configAnswer(blocks, firstInputOnly);
    std::printf("%d x %d device, %d limiters on %s, answer of %.1f MB\n", kChannels, kChannels, blocks,
                firstInputOnly ? "input 0" : "every channel", double(answer.toUtf8().size()) / 1e6);

    // The reader alone, as every load runs it (the window's part of the time is the rest).
    {
        CDeviceDspData probe;
        probe.deviceInfo()->chNumIn = kChannels;
        probe.deviceInfo()->chNumOut = kChannels;
        QElapsedTimer clock;
        clock.start();
        const bool read = probe.fromJson(answer, rec.version);
        std::printf("reader alone: %s in %.1f ms\n", read ? "read" : "REFUSED",
                    double(clock.nsecsElapsed()) / 1e6);
    }

    std::vector<double> accept;
    std::vector<double> posted;
    std::vector<double> total;
    for (int run = 0; run < runs + 1; ++run) {
        QElapsedTimer clock;
        clock.start();
        w.handle_recvTcpMsg(answer);
        const qint64 mid = clock.nsecsElapsed();
        // The layout requests and deferred shows the drawing posted, then one paint.
        QCoreApplication::processEvents();
        w.grab();
        const qint64 end = clock.nsecsElapsed();
        const double a = double(mid) / 1e6;
        const double p = double(end - mid) / 1e6;
        if (run == 0) {
            std::printf("first load: accept and draw %9.1f ms, posted work and paint %9.1f ms, total %9.1f ms\n",
                        a, p, a + p);
            continue;
        }
        accept.push_back(a);
        posted.push_back(p);
        total.push_back(a + p);
    }
    std::printf("reloads (%d): median accept %9.1f ms, posted %9.1f ms, total %9.1f ms (max %.1f)\n", runs,
                at(accept, 0.5), at(posted, 0.5), at(total, 0.5), at(total, 1.0));
    const int held = w.dspData()->getInputChannels().value(0) ? w.dspData()->getInputChannels().at(0)->itemCount()
                                                               : -1;
    std::printf("check: input 0 holds %d blocks; %d datagrams counted\n", held, sent);
    return 0;
}
