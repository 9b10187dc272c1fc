// The DSP window's channel and matrix pages on a 64 x 64 device: what a configuration load costs
// them while the diagram is shown and they are hidden (the two calls the window makes, timed
// alone, with their posted work), and what opening each page costs the first time after the first load and
// again after a reload (click, posted work and one paint), beside whole loads of the window with empty
// chains. A fresh window for each run; figures are the median and the least of the GUI thread's CPU time (the
// least says most when other programs share the machine).
//
// bench_dsppages [runs, default 5] [-platform xcb|offscreen]

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "dsp/mixer/channel.h"
#include "dsp/mixer/dspmatrixform.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/window/devdspdialog.h"
#include "pvo_lib/libhooks.h"

#include "../common/dspbenchdevice.h"
#include "../common/offscreenargs.h"

#include <QApplication>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kChannels = 64;
const char *const kDevId = "BENCH-PAGES";

QString configAnswer()
{
    CDeviceDspData data;
    data.deviceInfo()->chNumIn = kChannels;
    data.deviceInfo()->chNumOut = kChannels;
    data.buildDefaultChannels();
    return QStringLiteral("{\"ops\":\"getConfig\",\"result\":\"succ\",") + data.toJson().mid(1);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// The calling thread's CPU time in ms (the machine may be busy: wall time says less).
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The step and its posted work, then one paint of the window unless null: CPU ms.
double timed(QWidget *paint, const std::function<void()> &step)
{
    const double start = cpuMs();
    step();
    QCoreApplication::processEvents();
    if (paint)
        paint->grab();
    return cpuMs() - start;
}

} // namespace

int main(int argc, char **argv)
{
    OffscreenArgs args(argc, argv);
    QApplication app(args.argc(), args.argv());
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\ntl.*=false"));
    const int runs = std::max(1, QCoreApplication::arguments().value(1).toInt() > 0
                                     ? QCoreApplication::arguments().value(1).toInt()
                                     : 5);

    // Nothing leaves the process.
    setSendUdpHook([](const char *, int length, uint32_t, uint16_t) { return length; });
    g_workMode = 0;
    const s_dev_detail rec = addDspBenchDevice(kDevId, kChannels);
    const QString versionText = dspBenchVersionAnswer(rec, kChannels);
    const QString answer = configAnswer();

    const std::vector<std::string> order = {"first load, whole window",
                                            "hidden pages' share of a load",
                                            "open channel page (inputs)",
                                            "open output page",
                                            "open group page",
                                            "open matrix page",
                                            "reload, whole window, pages hidden",
                                            "reopen channel page after reload",
                                            "reopen matrix page after reload"};
    std::map<std::string, std::vector<double>> ms;
    for (int run = 0; run < runs; ++run) {
        DevDspDialog w(nullptr, rec.devId);
        w.initOnlineUi(rec.devId);
        w.show();
        QCoreApplication::processEvents();
        w.handleDeviceMsg(versionText);
        QCoreApplication::processEvents(); // the diagram makes its rows while the answer is awaited
        ms[order[0]].push_back(timed(&w, [&] { w.handle_recvTcpMsg(answer); }));
        Channel *channel = w.form().pg_channelvoice;
        DspMatrixForm *matrix = w.form().pg_matrix;
        CDeviceDspData *data = w.dspData();
        // The window's two calls for these pages on a load, alone.
        ms[order[1]].push_back(timed(nullptr, [&] {
            channel->refreshData(data);
            matrix->refreshData(data);
        }));
        ms[order[2]].push_back(timed(&w, [&] { w.form().pb_channelvoice->click(); }));
        ms[order[3]].push_back(timed(&w, [&] { channel->outButton()->click(); }));
        ms[order[4]].push_back(timed(&w, [&] { channel->groupButton()->click(); }));
        channel->inButton()->click();
        ms[order[5]].push_back(timed(&w, [&] { w.form().pb_matrix->click(); }));
        w.form().pb_diagram->click();
        QCoreApplication::processEvents();
        ms[order[6]].push_back(timed(&w, [&] { w.handle_recvTcpMsg(answer); }));
        ms[order[7]].push_back(timed(&w, [&] { w.form().pb_channelvoice->click(); }));
        ms[order[8]].push_back(timed(&w, [&] { w.form().pb_matrix->click(); }));
    }
    std::printf("%d x %d device, %d runs, GUI thread CPU ms: median, least\n", kChannels, kChannels, runs);
    for (const std::string &name : order)
        std::printf("%-38s %8.1f %8.1f\n", name.c_str(), median(ms[name]),
                    *std::min_element(ms[name].begin(), ms[name].end()));
    return 0;
}
