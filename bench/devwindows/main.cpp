// Device windows left open: simulated devices of several families in the network test bed, at
// the simulator's default rates (announcements and clock events every 2 s, stream announcements
// every 3 s, moving levels), and the real main window with one device window per device, each
// left on another page (settings, streams, DSP, channel volume, delay statistics, clock log; some
// after their DSP window was opened, which keeps polling behind the page in front). Every minute
// it prints the GUI thread's share of a core over that minute (from /proc/self/task/<tid>/stat),
// the whole process's, the resident memory, the heap in use, and the widgets alive.
//
// tests/bed/netbed.sh --devices 32 build/benchbin/bench_devwindows [windows, default 20] [minutes, default
// 30] (offscreen by default; under Xvfb add "-platform xcb" and run it through xvfb-run)

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devicewindowform.h"
#include "devicewindow/devwin.h"
#include "ipaddr.h"
#include "mainwindow.h"

#include "../common/offscreenargs.h"
#include "../common/procmeasure.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMap>
#include <QPushButton>
#include <QTimer>

#include <malloc.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using bench::runEvents;
using bench::statusKb;

struct Family
{
    const char *model;
    bool unit; // a second unit (large-matrix host, model with a second address)
    int phyIn;
    int phyOut;
};

// Interfaces with and without DSP, gain models, a large-matrix host and a second-address model.
const Family kFamilies[] = {
    {"kvr232", false, 8, 8},         {"pyx2", false, 2, 2},      {"kvr1616", false, 16, 16},
    {"q128c0d", true, 8, 8},         {"kvr1616p", true, 16, 16}, {"kvr208", false, 4, 4},
    {"bridgebox_4i4o", false, 4, 4}, {"kvr0808", false, 8, 8},   {"kvr08d", false, 8, 8},
    {"kvr208a", false, 4, 4},        {"pyxb16d", false, 16, 16}, {"kvr232", false, 2, 2}};
constexpr int kFamilyCount = int(sizeof(kFamilies) / sizeof(kFamilies[0]));

// The page each window is left on (by the device window's page ids), and whether its DSP window
// is opened first (it keeps polling behind the page in front).
struct Placement
{
    int page;
    bool dspFirst;
};
const Placement kPlacements[] = {{4, false}, {3, false}, {0, false}, {1, false}, {4, true},
                                 {5, false}, {6, false}, {0, true},  {3, false}, {4, false}};
constexpr int kPlacementCount = int(sizeof(kPlacements) / sizeof(kPlacements[0]));

long ticksOf(const std::string &statPath)
{
    std::ifstream f(statPath);
    std::string line;
    if (!std::getline(f, line))
        return -1;
    // Fields after the command name in brackets: state is field 3, utime 14, stime 15.
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    for (int i = 3; i <= 15 && (rest >> field); ++i) {
        if (i == 14)
            utime = std::atol(field.c_str());
        if (i == 15)
            stime = std::atol(field.c_str());
    }
    return utime + stime;
}

QString pageName(int id)
{
    switch (id) {
    case 0:
        return QStringLiteral("settings");
    case 1:
        return QStringLiteral("streams");
    case 2:
        return QStringLiteral("audio");
    case 3:
        return QStringLiteral("dsp");
    case 4:
        return QStringLiteral("volume");
    case 5:
        return QStringLiteral("delay");
    case 6:
        return QStringLiteral("clock");
    default:
        return QString::number(id);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    OffscreenArgs args(argc, argv);
    QApplication app(args.argc(), args.argv());
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    const QStringList numbers = OffscreenArgs::positional(app.arguments());
    const int windows = qBound(1, numbers.value(0, QStringLiteral("20")).toInt(), 64);
    const double minutes = qMax(0.1, numbers.value(1, QStringLiteral("30")).toDouble());
    if (!DevsimRun::inBed()) {
        std::fprintf(stderr, "run it in the network test bed: tests/bed/netbed.sh --devices N %s\n", argv[0]);
        return 2;
    }

    // One device a window, with its unit where the family has one.
    const QStringList ips = DevsimRun::deviceAddresses();
    QJsonArray records;
    QStringList ids;
    QMap<QString, QString> unitIpOf;
    int next = 0;
    for (int w = 0; w < windows; ++w) {
        const Family &f = kFamilies[w % kFamilyCount];
        if (next + (f.unit ? 2 : 1) > ips.size()) {
            std::fprintf(stderr, "not enough bed addresses (%d) for %d windows: give netbed.sh --devices\n",
                         int(ips.size()), windows);
            return 2;
        }
        const QString id = QStringLiteral("SOAK-%1").arg(w, 2, 10, QLatin1Char('0'));
        ids << id;
        records.append(QJsonObject{{"devId", id},
                                   {"ip", ips.at(next++)},
                                   {"name", QStringLiteral("Soak %1").arg(w)},
                                   {"model", f.model},
                                   {"firmware", "3.1.10"},
                                   {"announce", true},
                                   {"levelsMove", true},
                                   {"phyChNumRx", f.phyIn},
                                   {"phyChNumTx", f.phyOut}});
        if (f.unit) {
            unitIpOf.insert(id, ips.at(next));
            records.append(QJsonObject{{"devId", id + QStringLiteral("-U")},
                                       {"ip", ips.at(next++)},
                                       {"hostname", QStringLiteral("e") + id},
                                       {"phyChNumRx", f.phyIn},
                                       {"phyChNumTx", f.phyOut},
                                       {"levelsMove", true}});
        }
    }
    DevsimRun sim;
    QString error;
    if (!sim.start(records, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    CanShowVolume = true;
    auto *main = new MainWindow;
    main->show();
    const bool found = DevsimRun::waitFor(
        [&] {
            for (const QString &id : ids) {
                if (getDevDetail(id).version != QLatin1String("3.1.10"))
                    return false;
            }
            return true;
        },
        60000);
    int known = 0;
    for (const QString &id : ids)
        known += getDevDetail(id).version == QLatin1String("3.1.10") ? 1 : 0;
    std::printf("platform %s, %d devices answering of %d%s\n", qPrintable(QGuiApplication::platformName()),
                known, windows, found ? "" : " (going on with those)");
    {
        QWriteLocker locker(&g_deviceRegistry->lock);
        for (auto it = unitIpOf.cbegin(); it != unitIpOf.cend(); ++it)
            g_deviceRegistry->companionIpMap.insert(it.key(),
                                                    ipStringToU32(it.value().toLatin1().constData()));
    }

    // The windows, each left on its page.
    QMap<QString, int> onPage;
    int opened = 0;
    for (int w = 0; w < windows; ++w) {
        const QString &id = ids.at(w);
        main->slot_showDevWindow(id);
        DevWin *win = main->devWindow(id);
        if (!win)
            continue;
        ++opened;
        DeviceWindow *dw = win->deviceWindow();
        runEvents(300);
        const Placement p = kPlacements[w % kPlacementCount];
        const auto usable = [dw](int page) {
            QAbstractButton *b = dw->pageButtons()->button(page);
            return b && b->isVisible() && b->isEnabled() ? b : nullptr;
        };
        if (p.dspFirst) {
            if (QAbstractButton *b = usable(3)) {
                b->click();
                runEvents(1500);
            }
        }
        int page = p.page;
        if (!usable(page))
            page = page == 3 ? 2 : 0;
        if (QAbstractButton *b = usable(page))
            b->click();
        onPage[pageName(page) +
               (p.dspFirst && page != 3 ? QStringLiteral(" (DSP window behind)") : QString())]++;
    }
    std::printf("windows open: %d;", opened);
    for (auto it = onPage.cbegin(); it != onPage.cend(); ++it)
        std::printf(" %s %d;", qPrintable(it.key()), it.value());
    std::printf("\n");
    std::printf("minute  GUI thread %%  process %%  RSS MB  heap in use MB  widgets\n");
    std::fflush(stdout);

    const long tid = long(syscall(SYS_gettid));
    const std::string threadStat = "/proc/self/task/" + std::to_string(tid) + "/stat";
    const double hz = double(sysconf(_SC_CLK_TCK));
    long threadTicks = ticksOf(threadStat);
    long processTicks = ticksOf("/proc/self/stat");
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    const int total = int(minutes * 60000);
    for (int minute = 1; clock.elapsed() < total; ++minute) {
        runEvents(int(qMin<qint64>(60000, total - clock.elapsed())));
        const qint64 now = clock.elapsed();
        const double wall = (now - last) / 1000.0;
        last = now;
        const long t = ticksOf(threadStat);
        const long p = ticksOf("/proc/self/stat");
        const struct mallinfo2 heap = mallinfo2();
        std::printf("%6d  %12.1f  %9.1f  %6.1f  %14.1f  %7d\n", minute, (t - threadTicks) / hz / wall * 100.0,
                    (p - processTicks) / hz / wall * 100.0, statusKb("VmRSS:") / 1024.0,
                    double(heap.uordblks) / (1024.0 * 1024.0), int(QApplication::allWidgets().size()));
        std::fflush(stdout);
        threadTicks = t;
        processTicks = p;
    }
    sim.stop();
    sim.removeFiles();
    std::_Exit(0); // the windows' teardown is not measured
}
