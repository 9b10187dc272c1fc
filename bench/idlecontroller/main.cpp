// The real main window (offscreen) over 1024 simulated devices of 8 x 8 channels with 2 + 2
// unicast and 2 + 2 multicast stream entries each. Every device announces itself every 2 s and
// answers every request at once. The devices live in a thread that stands in for the receive
// thread: it hands each datagram to the device-manager library and then to the receive thread's
// own handler, and runs the 20 ms tick, as the program's receive thread does; nothing touches a
// socket. After discovery has settled it prints the main thread's CPU share over a window and the
// process's peak memory (VmHWM), with the grid rebuilds and the requests (by kind) of the window.
//
// bench_idlecontroller [window seconds, default 20] [devices, default 1024]

#include "core/deviceregistry.h"
#include "core/mythread.h"
#include "core/startupqueries.h"
#include "mainwindow.h"
#include "pvo_lib/DevManager.h"
#include "pvo_lib/libhooks.h"
#include "routing/cellrouteform.h"

#include "../common/procmeasure.h"
#include "../common/simdevices.h"
#include "../common/simreplies.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMap>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

namespace {

using bench::runEvents;
using bench::statusKb;
using bench::threadCpuSeconds;

using namespace SimDevices;

constexpr int kTickMs = 20;
constexpr int kAnnouncePeriodMs = 2000;

int g_devices = 1024;

QMutex g_requestLock;
QVector<Request> g_requests;
std::atomic<long> g_requestCount{0};
QMap<QString, int> g_requestOps; // under g_requestLock

// Stands in for the receive thread: announcements, answers and the tick, on the same paths.
class Devices : public QThread
{
public:
    std::atomic<bool> stop{false};

protected:
    void run() override
    {
        QVector<QByteArray> announcements;
        for (int i = 0; i < g_devices; ++i)
            announcements.append(announcement(i));
        QElapsedTimer clock;
        clock.start();
        qint64 nextTick = kTickMs;
        int nextDevice = 0;
        while (!stop) {
            // The announcements due by now, spread over the period.
            const qint64 now = clock.elapsed();
            const long due = long(now * g_devices / kAnnouncePeriodMs);
            while (long(announcedTotal) < due) {
                const int i = nextDevice;
                nextDevice = (nextDevice + 1) % g_devices;
                ++announcedTotal;
                const QByteArray &a = announcements.at(i);
                userCallLib_handleUdp_mcast(a.constData(), a.size(), deviceIp(i), 9996);
                MyThread::handleUdpMcast(a.constData(), a.size(), deviceIp(i), 9996);
            }
            QVector<Request> requests;
            {
                QMutexLocker locker(&g_requestLock);
                requests.swap(g_requests);
            }
            answerRequests(requests, g_devices);
            if (clock.elapsed() >= nextTick) {
                nextTick += kTickMs;
                MyThread::onTick();
                userCallLib_tick(kTickMs);
            }
            if (requests.isEmpty())
                QThread::msleep(2);
        }
    }

private:
    long announcedTotal = 0;
};

double processCpuSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

int libDevices()
{
    return userCallLib_getAllDev().size();
}

int completeDevices()
{
    int n = 0;
    for (s_lib_dev *d : userCallLib_getAllDev())
        n += isRouteComplete(d) ? 1 : 0;
    return n;
}

} // namespace

int main(int argc, char *argv[])
{
    const double window = argc > 1 ? std::atof(argv[1]) : 20.0;
    if (argc > 2)
        g_devices = qBound(1, std::atoi(argv[2]), LIB_MAX_DEV);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    auto *mainWindow = new MainWindow;
    // No adapter is chosen and the receive thread stays off: the simulated devices stand in for it.
    for (QTimer *timer : mainWindow->findChildren<QTimer *>()) {
        if (timer->isSingleShot() && timer->interval() == 300)
            timer->stop();
    }
    setSendUdpHook([](const char *data, int length, uint32_t ip, uint16_t) {
        QMutexLocker locker(&g_requestLock);
        g_requests.append({ip, QByteArray(data, length)});
        ++g_requestCount;
        g_requestOps[QJsonDocument::fromJson(QByteArray(data, length)).object().value("ops").toString()]++;
        return length;
    });
    mainWindow->show();

    Devices devices;
    devices.start();

    // Discovery: every device registered, its start-up queries sent and its tables polled.
    QElapsedTimer clock;
    clock.start();
    const double cpu0 = threadCpuSeconds();
    int settledFor = 0;
    while (clock.elapsed() < 600000) {
        runEvents(500);
        const bool settled = g_deviceRegistry->devDetailListCopy().size() == g_devices &&
                             libDevices() == g_devices && completeDevices() == g_devices &&
                             StartupQueries::inFlight() == 0;
        settledFor = settled ? settledFor + 1 : 0;
        if (settledFor >= 6) // 3 s without anything left to discover
            break;
    }
    const double discoverySeconds = clock.elapsed() / 1000.0;
    const double discoveryCpu = threadCpuSeconds() - cpu0;
    std::printf("devices: %d registered, %d in the library, %d polled complete; discovery %.1f s (main "
                "thread CPU %.1f s)\n",
                g_deviceRegistry->devDetailListCopy().size(), libDevices(), completeDevices(),
                discoverySeconds, discoveryCpu);

    // The idle window.
    const auto *grid = qobject_cast<CellRouteForm *>(mainWindow->pageWidget(0));
    const int rebuildsBefore = grid ? grid->rebuildCount() : 0;
    const long requestsBefore = g_requestCount.load();
    {
        QMutexLocker locker(&g_requestLock);
        g_requestOps.clear();
    }
    if (qEnvironmentVariableIsSet("TL_BENCH_MARK")) { // for a profiler: where the idle window starts
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        std::printf("idle window from monotonic %ld.%09ld\n", long(ts.tv_sec), long(ts.tv_nsec));
    }
    const double threadStart = threadCpuSeconds();
    const double processStart = processCpuSeconds();
    clock.restart();
    runEvents(int(window * 1000));
    const double wall = clock.elapsed() / 1000.0;
    const double threadShare = (threadCpuSeconds() - threadStart) / wall * 100.0;
    const double processShare = (processCpuSeconds() - processStart) / wall * 100.0;
    std::printf("idle %.1f s: main thread %.1f %% of a core, whole process %.1f %% (%ld requests sent, %d grid "
                "rebuilds)\n",
                wall, threadShare, processShare, g_requestCount.load() - requestsBefore,
                grid ? grid->rebuildCount() - rebuildsBefore : -1);
    {
        QMutexLocker locker(&g_requestLock);
        for (auto it = g_requestOps.cbegin(); it != g_requestOps.cend(); ++it)
            std::printf("  %s: %d\n", qPrintable(it.key()), it.value());
    }
    std::printf("memory: peak (VmHWM) %.1f MB, now (VmRSS) %.1f MB\n", statusKb("VmHWM:") / 1024.0,
                statusKb("VmRSS:") / 1024.0);
    // The widgets alive, and how many of them are overview rows (built only for a page in view).
    QMap<QString, int> rows;
    const QWidgetList widgets = QApplication::allWidgets();
    for (const QWidget *w : widgets) {
        const QString kind = QLatin1String(w->metaObject()->className());
        if (kind.endsWith(QLatin1String("ItemForm")))
            rows[kind]++;
    }
    std::printf("widgets: %d", int(widgets.size()));
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        std::printf(", %s %d", qPrintable(it.key()), it.value());
    std::printf("\n");
    std::fflush(stdout);

    devices.stop = true;
    devices.wait();
    setSendUdpHook(nullptr);
    setNotifyHook(nullptr);
    std::_Exit(0); // the window's teardown is not measured
}
