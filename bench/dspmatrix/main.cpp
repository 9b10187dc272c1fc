// The matrix page over a 64 x 64 matrix: the time of one window re-read, that is 23 "getMatrix"
// replies of 64 inputs each applied to the model (with the page's own redraw of each output)
// followed by the whole-window redraw (refreshMartix). Target: under 20 ms. Successive runs
// alternate between two crosspoint patterns so every run changes every crosspoint.
//
// bench_dspmatrix [runs, default 50] [-platform xcb|offscreen]
//
// bench_dspmatrix clear [size, default 2048] [seconds to wait, default 600]: "clear all routes" on a size x size matrix with every
// crosspoint routed, towards a silent device (requests are only counted): the GUI thread's time in
// the click, its longest event-loop stall until the batch has ended (target: under 50 ms), the
// time until the batch gives up, and the process's peak memory before and after.

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "dsp/mixer/dspmatrixform.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/matrixnodedata.h"
#include "pvo_lib/libhooks.h"

#include "../common/offscreenargs.h"
#include "../common/stallwatch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <QPushButton>
#include <QTimer>

#include "dsp/mixer/core/matrixbatch.h"

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

constexpr int kInputs = 64;
constexpr int kOutputs = 64;
constexpr int kReplies = 23;
const char *const kDevId = "BENCH-MTX";

QString reply(int out, int pattern)
{
    QJsonArray mutes;
    QJsonArray gains;
    for (int i = 0; i < kInputs; ++i) {
        mutes.append(QString::number((i + out + pattern) % 2));
        gains.append(QString::number((7 * i + out + 13 * pattern) % 241));
    }
    const QJsonObject o{{"ops", "getMatrix"},
                        {"result", "succ"},
                        {"outIndex", QString::number(out)},
                        {"mode", QString::number(pattern)},
                        {"uiTag", "dspUiTag"},
                        {"devId", kDevId},
                        {"muteArr", mutes},
                        {"gainArr", gains}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

struct Figures
{
    std::vector<double> replies;
    std::vector<double> redraw;
    std::vector<double> total;
};

double at(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v.at(std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5)));
}

void print(const char *what, const std::vector<double> &v)
{
    std::printf("%-34s min %7.2f  median %7.2f  p90 %7.2f  max %7.2f ms\n", what, at(v, 0), at(v, 0.5),
                at(v, 0.9), at(v, 1));
}

long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The benchmarks' device of the given model, on the test bed's first device address.
s_dev_detail benchRecord(const QString &model)
{
    s_dev_detail rec;
    rec.devId = QString::fromLatin1(kDevId);
    rec.ip = QHostAddress(QStringLiteral("192.0.2.10")).toIPv4Address();
    rec.model = model;
    rec.devModel = model;
    rec.version = QStringLiteral("3.1.10");
    return rec;
}

int benchClear(int size, int limitS)
{
    std::atomic<long> sent{0};
    setSendUdpHook([&sent](const char *, int length, uint32_t, uint16_t) {
        sent.fetch_add(1, std::memory_order_relaxed);
        return length;
    });
    g_workMode = 0;
    const s_dev_detail rec = benchRecord(QStringLiteral("q1024c0d"));
    g_deviceRegistry->insertDevDetail(rec);

    CDeviceDspData data;
    data.deviceInfo()->chNumIn = size;
    data.deviceInfo()->chNumOut = size;
    data.buildDefaultChannels();
    for (auto &row : data.getMatrix()->rows())
        for (MatrixCell &c : row)
            c.setOn(true);

    DspMatrixForm page;
    page.resize(int(1920 * adjScale), int(900 * adjScale));
    page.initLock();
    page.initUI(rec.devId);
    page.refreshData(&data);
    page.show();
    QCoreApplication::processEvents();
    const long before = peakKb();

    bool finished = false;
    bool ok = true;
    QObject::connect(page.batchRunner(), &MatrixBatchRunner::signal_finished,
                     [&](MatrixBatch::Kind, bool result) {
                         finished = true;
                         ok = result;
                     });
    StallWatch stalls;
    QElapsedTimer clock;
    clock.start();
    page.clearButton()->click();
    const qint64 click = clock.nsecsElapsed();
    stalls.start();
    while (!finished && clock.elapsed() < qint64(limitS) * 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const qint64 end = clock.nsecsElapsed();
    const qint64 longest = stalls.longest();
    const long after = peakKb();

    std::printf("clear all routes, %d x %d matrix (%lld crosspoints routed), silent device\n", size, size,
                qint64(size) * size);
    std::printf("GUI thread in the click            %9.2f ms\n", double(click) / 1e6);
    std::printf("longest event-loop stall           %9.2f ms (target under 50 ms: %s)\n", double(longest) / 1e6,
                longest < 50 * 1000 * 1000 ? "met" : "NOT met");
    std::printf("batch ended after                  %9.2f s, %s, %ld requests sent\n", double(end) / 1e9,
                finished ? (ok ? "complete" : "partly done") : "NOT ended", sent.load());
    std::printf("peak memory                        %9.1f MB before, %.1f MB after\n", double(before) / 1024,
                double(after) / 1024);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    OffscreenArgs args(argc, argv);
    QApplication app(args.argc(), args.argv());
    QLoggingCategory::setFilterRules(QStringLiteral("tl.*=false"));
    if (QCoreApplication::arguments().value(1) == QLatin1String("clear")) {
        const int size = QCoreApplication::arguments().value(2).toInt();
        const int limit = QCoreApplication::arguments().value(3).toInt();
        return benchClear(size > 0 ? size : 2048, limit > 0 ? limit : 600);
    }
    const int arg = QCoreApplication::arguments().value(1).toInt();
    const int runs = std::max(3, arg > 0 ? arg : 50);

    // The read chain's next request goes nowhere: the hook only counts it.
    int sent = 0;
    setSendUdpHook([&sent](const char *, int length, uint32_t, uint16_t) {
        ++sent;
        return length;
    });
    g_workMode = 0;
    s_dev_detail rec = benchRecord(QStringLiteral("kvr208"));
    for (int i = 0; i < 8; ++i) {
        rec.phyRxChNameList << QStringLiteral("mic%1").arg(i + 1);
        rec.phyTxChNameList << QStringLiteral("line%1").arg(i + 1);
        rec.rxChNameList << QStringLiteral("net-in%1").arg(i + 1);
        rec.txChNameList << QStringLiteral("net-out%1").arg(i + 1);
    }
    g_deviceRegistry->insertDevDetail(rec);

    CDeviceDspData data;
    data.deviceInfo()->chNumIn = kInputs;
    data.deviceInfo()->chNumOut = kOutputs;
    data.buildDefaultChannels();

    DspMatrixForm page;
    page.resize(int(1920 * adjScale), int(900 * adjScale));
    page.initLock();
    page.initUI(rec.devId);
    page.refreshData(&data);
    page.show();
    QCoreApplication::processEvents();

    QStringList texts[2];
    for (int p = 0; p < 2; ++p)
        for (int k = 0; k < kReplies; ++k)
            texts[p] << reply(k, p);

    Figures f;
    for (int run = 0; run < runs + 2; ++run) {
        const QStringList &batch = texts[run % 2];
        QElapsedTimer clock;
        clock.start();
        for (const QString &t : batch)
            page.handleMessage(t);
        const qint64 mid = clock.nsecsElapsed();
        page.slot_refreshBatchClearAndReset();
        const qint64 end = clock.nsecsElapsed();
        QCoreApplication::processEvents();
        if (run < 2)
            continue; // warm-up
        f.replies.push_back(double(mid) / 1e6);
        f.redraw.push_back(double(end - mid) / 1e6);
        f.total.push_back(double(end) / 1e6);
    }
    const MatrixCell &probe = data.getMatrix()->rows()[22][63];
    std::printf("matrix %d x %d, %d getMatrix replies per run, %d runs, %d chain requests\n", kInputs,
                kOutputs, kReplies, runs, sent);
    print("apply 23 replies (with redraws)", f.replies);
    print("refreshMartix", f.redraw);
    print("total", f.total);
    std::printf("target: total under 20 ms: %s (median)\n", at(f.total, 0.5) < 20.0 ? "met" : "NOT met");
    // Keeps the model's last state visible so the work cannot be discarded.
    std::printf("check: crosspoint [22][63] %s %.2f dB\n", probe.isOn() ? "on" : "off",
                double(probe.getGainDb()));
    return 0;
}
