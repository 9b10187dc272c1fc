// The DSP window over long block chains: a 64 x 64 device whose every channel holds the longest
// chain the reader takes, its "getConfig" answer accepted by the window (read, then drawn by the
// diagram, the channel page and the matrix page) and the posted layout work done. Prints the
// GUI-thread time of the first load (the widgets are made then) and of reloads, with the thread's
// own CPU time beside it (the machine may be busy), and apart from them the opening of the window
// before any answer. Target: under 100 ms.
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

#include "../common/offscreenargs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdio>
#include <ctime>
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

// The calling thread's CPU time in ms.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double at(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v.at(std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5)));
}

} // namespace

int main(int argc, char **argv)
{
    OffscreenArgs args(argc, argv);
    QApplication app(args.argc(), args.argv());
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

    QElapsedTimer opening;
    opening.start();
    const double openCpu = cpuMs();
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
    QCoreApplication::processEvents();
    std::printf("window opened, before any answer (not part of a load): %.1f ms (cpu %.1f ms)\n",
                double(opening.nsecsElapsed()) / 1e6, cpuMs() - openCpu);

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
    std::vector<double> cpu;
    for (int run = 0; run < runs + 1; ++run) {
        QElapsedTimer clock;
        clock.start();
        const double cpu0 = cpuMs();
        w.handle_recvTcpMsg(answer);
        const qint64 mid = clock.nsecsElapsed();
        // The layout requests and deferred shows the drawing posted, then one paint.
        QCoreApplication::processEvents();
        w.grab();
        const qint64 end = clock.nsecsElapsed();
        const double used = cpuMs() - cpu0;
        const double a = double(mid) / 1e6;
        const double p = double(end - mid) / 1e6;
        if (run == 0) {
            std::printf(
                "first load: accept and draw %9.1f ms, posted work and paint %9.1f ms, total %9.1f ms "
                "(cpu %.1f ms)\n",
                a, p, a + p, used);
            continue;
        }
        accept.push_back(a);
        posted.push_back(p);
        total.push_back(a + p);
        cpu.push_back(used);
    }
    std::printf(
        "reloads (%d): median accept %9.1f ms, posted %9.1f ms, total %9.1f ms (max %.1f), cpu %.1f ms\n",
        runs, at(accept, 0.5), at(posted, 0.5), at(total, 0.5), at(total, 1.0), at(cpu, 0.5));
    const int held = w.dspData()->getInputChannels().value(0) ? w.dspData()->getInputChannels().at(0)->itemCount()
                                                               : -1;
    std::printf("check: input 0 holds %d blocks; %d datagrams counted\n", held, sent);
    return 0;
}
