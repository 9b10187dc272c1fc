// The DSP window over long block chains: a 64 x 64 device whose every channel holds the longest
// chain the reader takes, its "getConfig" answer accepted by the window (read, then drawn by the
// diagram and the pages) and the posted layout and repaint done. Prints the GUI thread's CPU time over
// the first load (the widgets are made then) and over reloads, the event loop's longest stall and
// the time from answer to drawing; apart from them the opening of the window and its handling of
// the version answer (the diagram makes its rows then).
// Target: the GUI thread under 100 ms per load.
//
// bench_dspchain [blocks per chain, default the reader's bound] [runs, default 5]
//                [--first-input-only] [-platform xcb|offscreen]

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "dsp/diagram/dspdiagramform.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/climititem.h"
#include "dsp/model/coutputchannel.h"
#include "dsp/model/dsplimits.h"
#include "dsp/window/devdspdialog.h"
#include "pvo_lib/libhooks.h"

#include "../common/dspbenchdevice.h"
#include "../common/offscreenargs.h"
#include "../common/stallwatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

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
    const s_dev_detail rec = addDspBenchDevice(kDevId, kChannels);

    QElapsedTimer opening;
    opening.start();
    const double openCpu = cpuMs();
    DevDspDialog w(nullptr, rec.devId);
    w.initOnlineUi(rec.devId);
    w.show();
    QCoreApplication::processEvents();
    std::printf("window opened (not part of a load): %.1f ms (cpu %.1f ms)\n", double(opening.nsecsElapsed()) / 1e6,
                cpuMs() - openCpu);
    QElapsedTimer versionClock;
    versionClock.start();
    const double versionCpu = cpuMs();
    const QString versionText = dspBenchVersionAnswer(rec, kChannels);
    w.handleDeviceMsg(versionText);
    QCoreApplication::processEvents();
    // The diagram makes its rows then, while the configuration is asked for.
    std::printf("version answered, rows made (not part of a load): %.1f ms (cpu %.1f ms)\n",
                double(versionClock.nsecsElapsed()) / 1e6, cpuMs() - versionCpu);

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

    // Long answers are read on the pool: a load ends when the window took the configuration and
    // drew it. The GUI thread's part is its CPU time over the load (it sleeps while the pool
    // reads); a 5 ms timer sees the event loop's longest stall.
    bool accepted = false;
    QEventLoop waiting;
    QObject::connect(&w, &DevDspDialog::signal_getConfigSucc, [&] {
        accepted = true;
        waiting.quit();
    });
    StallWatch stalls;
    // The diagram page's paint events: the load must have drawn it.
    struct PaintCount : QObject
    {
        int n = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++n;
            return false;
        }
    } diagramPaints;
    w.form().pg_diagram->installEventFilter(&diagramPaints);
    std::vector<double> grabs;
    std::vector<double> cpu;
    std::vector<double> stall;
    std::vector<double> wall;
    for (int run = 0; run < runs + 1; ++run) {
        QCoreApplication::processEvents();
        accepted = false;
        QElapsedTimer clock;
        clock.start();
        stalls.start();
        diagramPaints.n = 0;
        const double cpu0 = cpuMs();
        w.handle_recvTcpMsg(answer);
        // Sleeps while the pool reads (processEvents with a time limit would spin).
        if (!accepted) {
            QTimer::singleShot(120000, &waiting, &QEventLoop::quit);
            waiting.exec();
        }
        // The layout requests, deferred shows and the repaint the drawing posted (the window paints
        // what changed; a first load paints the whole page).
        QCoreApplication::processEvents();
        const double used = cpuMs() - cpu0;
        const double w1 = double(clock.nsecsElapsed()) / 1e6;
        const double s1 = double(stalls.longest()) / 1e6;
        if (diagramPaints.n == 0) {
            std::printf("the diagram was not painted\n");
            return 1;
        }
        // A full repaint of the window on top, as the screen would need after being uncovered:
        // reported apart, not part of the load.
        const double grab0 = cpuMs();
        w.grab();
        grabs.push_back(cpuMs() - grab0);
        if (!accepted) {
            std::printf("the configuration was not accepted\n");
            return 1;
        }
        if (run == 0) {
            std::printf("first load: GUI thread %9.1f ms (longest stall %.1f ms), answer to drawn %.1f ms\n", used,
                        s1, w1);
            continue;
        }
        cpu.push_back(used);
        stall.push_back(s1);
        wall.push_back(w1);
    }
    std::printf("reloads (%d): median GUI thread %9.1f ms (max %.1f), longest stall %.1f ms, answer to drawn %.1f ms\n",
                runs, at(cpu, 0.5), at(cpu, 1.0), at(stall, 1.0), at(wall, 0.5));
    std::printf("a full repaint of the window (not part of a load): median %.1f ms\n", at(grabs, 0.5));
    std::printf("target: GUI thread under 100 ms per load\n");
    const int held = w.dspData()->getInputChannels().value(0) ? w.dspData()->getInputChannels().at(0)->itemCount()
                                                               : -1;
    std::printf("check: input 0 holds %d blocks; %d datagrams counted\n", held, sent);
    return 0;
}
