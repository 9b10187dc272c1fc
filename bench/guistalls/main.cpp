// What holds the GUI thread: the real main window beside simulated devices of several families in
// the network test bed (and, optionally, switched-off devices), through the steps a user takes:
// discovery, opening a device window per device (some with their DSP window), idling with them
// open, switching devices off until the program lets them go, and a flood of replies from an
// address with no device. A watcher samples the GUI thread whenever it has not come back to its
// events for 100 ms (its stack and kernel wait channel); it prints every stall by step and what
// the longest ones were doing.
//
// tests/bed/netbed.sh --devices 24 build/benchbin/bench_guistalls [devices, default 16] [silent
// devices, default 20] [switched off, default 4] (offscreen by default; under a display:
// xvfb-run -a -s "-screen 0 1920x1080x24" ... -platform xcb)

#include "app/appglobals.h"
#include "app/settingskeys.h"
#include "bedfixture.h"
#include "core/deviceregistry.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devwin.h"
#include "mainwindow.h"
#include "routing/cellrouteform.h"
#include "silentdevices.h"

#include "../common/offscreenargs.h"
#include "../common/procmeasure.h"
#include "../common/stallsampler.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

using bench::runEvents;

const char *const kModels[] = {"kvr232", "pyx2", "kvr1616", "kvr208", "bridgebox_4i4o", "kvr0808",
                               "kvr08d", "kvr208a", "pyxb16d"};
const int kModelCount = int(sizeof(kModels) / sizeof(kModels[0]));

double threadCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    OffscreenArgs args(argc, argv);
    QApplication app(args.argc(), args.argv());
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    const QStringList numbers = OffscreenArgs::positional(app.arguments());
    if (!DevsimRun::inBed()) {
        std::fprintf(stderr, "run it in the network test bed: tests/bed/netbed.sh --devices N %s\n", argv[0]);
        return 2;
    }
    const QStringList ips = DevsimRun::deviceAddresses();
    const int devices = qBound(1, numbers.value(0, QStringLiteral("16")).toInt(), int(ips.size()));
    const int silent = qBound(0, numbers.value(1, QStringLiteral("20")).toInt(), 150);
    const int off = qBound(0, numbers.value(2, QStringLiteral("4")).toInt(), devices);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());

    QJsonArray records;
    QStringList ids;
    for (int d = 0; d < devices; ++d) {
        const QString id = QStringLiteral("STL-%1").arg(d, 2, 10, QLatin1Char('0'));
        ids << id;
        records.append(QJsonObject{{"devId", id},
                                   {"ip", ips.at(d)},
                                   {"name", QStringLiteral("Stall %1").arg(d)},
                                   {"model", kModels[d % kModelCount]},
                                   {"firmware", "3.1.10"},
                                   {"announce", true},
                                   {"levelsMove", true}});
    }
    DevsimRun sim;
    QString error;
    if (!sim.start(records, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    SettingsKeys::writeLanguage(false);
    CanShowVolume = true;
    bench::StallSampler sampler(100);
    QElapsedTimer clock;
    clock.start();
    CellRouteForm *grid = nullptr;
    double cpuAt = threadCpuSeconds();
    int rebuildsAt = 0;
    // Each step's line closes the one before: its GUI thread CPU time and routing grid rebuilds.
    const auto step = [&](const char *name) {
        const double cpu = threadCpuSeconds();
        const int rebuilds = grid ? grid->rebuildCount() : 0;
        if (grid)
            std::printf("          (GUI thread CPU %.2f s, grid rebuilds %d)\n", cpu - cpuAt, rebuilds - rebuildsAt);
        cpuAt = cpu;
        rebuildsAt = rebuilds;
        sampler.setPhase(name);
        std::printf("%6.1f s  %s\n", clock.elapsed() / 1000.0, name);
        std::fflush(stdout);
    };

    step("main window and discovery");
    auto *main = new MainWindow;
    main->show();
    grid = qobject_cast<CellRouteForm *>(main->pageWidget(0));
    DevsimRun::waitFor(
        [&] {
            for (const QString &id : ids) {
                if (getDevDetail(id).version != QLatin1String("3.1.10"))
                    return false;
            }
            return true;
        },
        60000);
    runEvents(3000);

    if (silent > 0) {
        step("silent devices announce (the bench's own ip calls)");
        if (!SilentDevices::announce(0, silent, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        step("silent devices registered");
        runEvents(5000);
    }

    step("opening windows");
    for (int d = 0; d < devices; ++d) {
        main->slot_showDevWindow(ids.at(d));
        DevWin *win = main->devWindow(ids.at(d));
        runEvents(300);
        if (!win)
            continue;
        DeviceWindow *dw = win->deviceWindow();
        const int pages[] = {4, 3, 0, 1, 5, 6};
        const int page = pages[d % 6];
        QAbstractButton *b = dw->pageButtons()->button(page);
        if (b && b->isVisible() && b->isEnabled())
            b->click();
        runEvents(page == 3 ? 1500 : 300);
    }
    step("idle with windows open");
    runEvents(20000);

    if (off > 0) {
        step("switch-off (the bench's devsim commands)");
        for (int d = 0; d < off; ++d) {
            if (!sim.command(QStringLiteral("vanish %1").arg(ids.at(d)), &error))
                std::fprintf(stderr, "vanish: %s\n", qPrintable(error));
        }
        step("switched off, until let go");
        DevsimRun::waitFor(
            [&] {
                for (int d = 0; d < off; ++d) {
                    if (!getDevDetail(ids.at(d)).devId.isEmpty())
                        return false;
                }
                return true;
            },
            180000);
        step("after the switch-off");
        runEvents(10000);
    }

    step("flood from an address with no device (the bench's sender)");
    const QByteArray reply = QByteArrayLiteral(
        "{\"ops\":\"getAllPhyVolumeDbRx\",\"devId\":\"NOBODY\",\"val\":[-20,-20,-20,-20]}");
    const QString ns = qEnvironmentVariable("TL_NS_DEV");
    const QString nobody = QStringLiteral("192.0.2.250");
    if (SilentDevices::run({"-n", ns, "addr", "add", nobody + "/24", "dev", "tl1"}, &error)) {
        DevsimRun::sendFrom(nobody, 9991, reply, 20000, 5000);
        SilentDevices::run({"-n", ns, "addr", "del", nobody + "/24", "dev", "tl1"}, &error);
    }
    step("after the flood");
    runEvents(5000);
    step("end");
    sampler.report(4);
    // Opening windows is what a user waits on: its own longest stalls, whatever the others.
    sampler.report(3, 24, "opening windows");
    sim.stop();
    std::_Exit(0);
}
