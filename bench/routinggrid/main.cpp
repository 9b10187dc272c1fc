// The routing grid page over 64 devices of 64 transmit and 64 receive channels each (4096 x 4096
// crosspoints), everything expanded, every receive channel routed. Prints the memory the grid
// adds and its peak, the time of drawCells after the library's route tables were polled again
// ("updateRoute"), the time of a scroll step that moves one block of rows or columns, and the time of
// a whole rebuild.
//
// bench_routinggrid [repeats, default 50] [-platform xcb|offscreen]

#include "app/appglobals.h"
#include "core/deviceeventhandler.h"
#include "core/deviceregistry.h"
#include "pvo_lib/DevManager.h"
#include "pvo_lib/libhooks.h"
#include "routing/cellrouteform.h"

#include "../common/offscreenargs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollBar>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Both sides of the grid come from these two constants: 64 devices times 64 channels give 4096
// rows and 4096 columns, about 16.8 million crosspoints.
constexpr int kDevices = 64;
constexpr int kChannels = 64;

uint32_t deviceIp(int i)
{
    return (10u << 24) | (2u << 16) | uint32_t(i + 1); // numbers only: nothing is sent
}

// Pads to two digits, so device 5 is GRID-05. The announcement, the registry lookup and the route
// sources all build the id here, which keeps them matching.
QString devId(int i)
{
    return QStringLiteral("GRID-%1").arg(i, 2, 10, QLatin1Char('0'));
}

QByteArray compact(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

void announce(int i)
{
    // Counts, rates and the port travel as JSON strings, not numbers.
    const QByteArray text = compact({{"ops", "iAmTambrel"},
                                     {"devId", devId(i)},
                                     {"name", QStringLiteral("Box %1").arg(i, 2, 10, QLatin1Char('0'))},
                                     {"ip", QString::fromLatin1(ipToText(deviceIp(i)))},
                                     {"port", "9991"},
                                     {"chNumRx", QString::number(kChannels)},
                                     {"chNumTx", QString::number(kChannels)},
                                     {"ucastNumRx", "0"},
                                     {"ucastNumTx", "0"},
                                     {"mcastNumRx", "0"},
                                     {"mcastNumTx", "0"},
                                     {"sampleRate", "48000"},
                                     {"sampleByteNum", "3"},
                                     {"pFrameNum", "48"},
                                     {"model", "kvr1616"},
                                     {"phyChNumRx", "2"},
                                     {"phyChNumTx", "2"}});
    // The text goes straight into the library's multicast handler, so no socket is involved.
    userCallLib_handleUdp_mcast(text.constData(), text.size(), deviceIp(i), 9996);
}

// Wraps one table as a successful reply. idStart 0 and idNext 64 span the whole channel range, so
// arr has to hold all the channels of the device.
void reply(int i, const char *ops, const QJsonArray &arr)
{
    const QByteArray text = compact({{"arr", arr},
                                     {"idNext", QString::number(kChannels)},
                                     {"idStart", "0"},
                                     {"ops", ops},
                                     {"result", "succ"}});
    userCallLib_handleUdp_gui(text.constData(), text.size(), deviceIp(i));
}

// Device i receives channel c from device (i + shift) mod n, transmit channel (c + shift) mod 64.
void routeTables(int shift)
{
    // With shift 0, device 63 wraps round to GRID-00. With shift 6, channel 60 of device 60 takes
    // channel 66 mod 64 = 2 of device 67 mod 64 = 3.
    for (int i = 0; i < kDevices; ++i) {
        QJsonArray rx;
        QJsonArray rtp;
        for (int c = 0; c < kChannels; ++c) {
            // A route takes two tables: this one ties a receive channel to the RTP channel of the
            // same id, and the next one gives that RTP channel its source device and channel.
            rx.append(QJsonObject{{"id", QString::number(c)}, {"rtpChId", QString::number(c)}});
            rtp.append(QJsonObject{{"id", QString::number(c)},
                                   {"srcChId", QString::number((c + shift) % kChannels)},
                                   {"srcDevId", devId((i + 1 + shift) % kDevices)}});
        }
        reply(i, "getAllRxCh", rx);
        reply(i, "getAllRtpCh", rtp);
    }
}

double residentMb()
{
    // The second field of statm is the resident size in pages, hence the multiplication by the
    // page size. A file that can't be opened, or a missing field, gives 0.
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peakMb()
{
    // Linux reports ru_maxrss in kilobytes. It is the high-water mark of the whole process, so it
    // never falls and includes start-up.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

struct Figures
{
    double median;
    double worst;
};

// Takes its own copy, so sorting leaves the caller's samples in run order. The list must not be
// empty, since at() throws then. For an even count the upper middle value is taken: of 50 samples,
// the 26th smallest.
Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms.at(ms.size() / 2), ms.back()};
}

} // namespace

int main(int argc, char **argv)
{
    // Declared before the application because QApplication keeps references to argc and argv,
    // which must outlive it.
    OffscreenArgs args(argc, argv);
    QApplication app(args.argc(), args.argv());
    // Missing, non-numeric, zero or negative input gives 50, and 1 or 2 is raised to 3.
    const int repeats = std::max(3, QCoreApplication::arguments().value(1).toInt() > 0
                                        ? QCoreApplication::arguments().value(1).toInt()
                                        : 50);
    // Returns the full length, as a complete send would, and is installed before the first
    // announcement so that nothing reaches the network.
    setSendUdpHook([](const char *, int length, uint32_t, uint16_t) { return length; });

    for (int i = 0; i < kDevices; ++i) {
        announce(i);
        // The library knows a device only after its announcement, so the lookup follows it; a
        // device it did not accept is left out of the registry.
        if (const s_lib_dev *lib = userCallLib_getDevById(qPrintable(devId(i))))
            g_deviceRegistry->insertDevDetail(DeviceEventHandler::newRecord(*lib));
    }
    // Loaded before the baseline is read, so the library's own route tables are not counted as
    // memory of the grid.
    routeTables(0);
    const double before = residentMb();

    auto *page = new CellRouteForm;
    page->resize(int(1280 * adjScale), int(771 * adjScale));
    page->show();
    QCoreApplication::processEvents();
    page->on_pb_sendList_clicked();
    page->on_pb_recvList_clicked();
    QCoreApplication::processEvents();
    const RouteGridModel &model = page->model();
    const double afterBuild = residentMb();

    QGraphicsView *view = page->cellGraphicsView();
    // Redraw after the tables were polled again with other routes.
    std::vector<double> draw;
    std::vector<double> drawPaint;
    for (int r = 0; r < repeats; ++r) {
        // The shift changes every round, so each redraw after the first meets different routes.
        // The polling stays outside the timed part.
        routeTables(r % 7);
        QElapsedTimer t;
        t.start();
        page->drawCells();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        // repaint() paints before it returns, whereas update() would only queue it. The second
        // reading therefore covers drawCells plus painting, and ms covers drawCells alone.
        view->viewport()->repaint();
        drawPaint.push_back(double(t.nsecsElapsed()) / 1e6);
        draw.push_back(ms);
    }

    // One block at a time, down and right, then back.
    const int cs = page->cellSize();
    std::vector<double> scroll;
    QScrollBar *v = view->verticalScrollBar();
    QScrollBar *h = view->horizontalScrollBar();
    for (int r = 0; r < repeats; ++r) {
        QScrollBar *bar = r % 2 ? h : v;
        // Even rounds move the vertical bar and odd ones the horizontal. Each bar goes ten steps
        // forward, then ten back: rounds 0 to 19 advance, 20 to 39 return, 40 to 49 advance again.
        const int step = (r / 2) % 20 < 10 ? 10 * cs : -10 * cs;
        // Clamped to the bar's range, so a step near either end may be shorter than ten cells.
        const int target = std::max(0, std::min(bar->maximum(), bar->value() + step));
        QElapsedTimer t;
        t.start();
        bar->setValue(target);
        view->viewport()->repaint();
        scroll.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // The whole rebuild that every device event and the pending UI refresh run.
    std::vector<double> rebuild;
    for (int r = 0; r < repeats; ++r) {
        QElapsedTimer t;
        t.start();
        page->rebuildGrid();
        rebuild.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double after = residentMb();

    const Figures d = figures(draw);
    const Figures dp = figures(drawPaint);
    const Figures s = figures(scroll);
    const Figures b = figures(rebuild);
    std::printf("grid: %d devices x %d channels, %d x %d crosspoints, all expanded; window %d x %d\n",
                kDevices, kChannels, model.rowCount(), model.columnCount(), RouteGridModel::kWindowRows,
                RouteGridModel::kWindowColumns);
    std::printf(
        "memory: %.1f MB before the page, %.1f MB with the grid built (+%.1f MB), %.1f MB at the end; "
        "peak %.1f MB\n",
        before, afterBuild, afterBuild - before, after, peakMb());
    std::printf(
        "drawCells after updateRoute: median %.2f ms, worst %.2f ms (with the repaint: median %.2f ms, "
        "worst %.2f ms), %d runs\n",
        d.median, d.worst, dp.median, dp.worst, repeats);
    std::printf("scroll by one block (with the repaint): median %.2f ms, worst %.2f ms, %d steps\n", s.median,
                s.worst, repeats);
    std::printf("rebuildGrid (headers, list buttons, crosspoints): median %.2f ms, worst %.2f ms, %d runs\n",
                b.median, b.worst, repeats);
    // Deleted while the application still exists, as widgets require. The model reference and the
    // view pointer come from the page, so they must not be used after this.
    delete page;
    return 0;
}
