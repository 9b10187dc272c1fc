// The matrix page over a 64 x 64 matrix: the time of one window re-read, that is 23 "getMatrix"
// replies of 64 inputs each applied to the model (with the page's own redraw of each output)
// followed by the whole-window redraw (refreshMartix). Target: under 20 ms. Successive runs
// alternate between two crosspoint patterns so every run changes every crosspoint.
//
// bench_dspmatrix [runs, default 50] [-platform xcb|offscreen]

#include "app/appglobals.h"
#include "core/appmode.h"
#include "core/deviceregistry.h"
#include "dsp/mixer/dspmatrixform.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/matrixnodedata.h"
#include "pvo_lib/libhooks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <algorithm>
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
    QLoggingCategory::setFilterRules(QStringLiteral("tl.*=false"));
    const int arg = QCoreApplication::arguments().value(1).toInt();
    const int runs = std::max(3, arg > 0 ? arg : 50);

    // The read chain's next request goes nowhere: the hook only counts it.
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
    rec.devModel = rec.model;
    rec.version = QStringLiteral("3.1.10");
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
