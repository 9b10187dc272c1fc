// The real main window (offscreen) discovering simulated devices as a busy network shows them:
// every device announces itself every 2 s and answers each request (the poller's repeats
// included) after 5 to 60 ms, one answer in five twice, so answers come late, doubled and out of
// order. The devices live in a thread that stands in for the receive thread: it hands each
// datagram to the device-manager library and then to the receive thread's own handler, and runs
// the 20 ms tick; nothing touches a socket.
//
// Prints the time until every device is in the grid, the GUI thread's longest stall during
// discovery (and the single longest event behind it), the CPU share over the idle window after it
// and the peak memory. The CPU share is given for the controller (the whole process but the
// simulated devices' own work: the device thread's time outside the controller's handlers it
// runs), split into the GUI thread and the receive-side handlers, and for the whole process.
// With "flood" it then announces new device ids at 300 per second for 60 s (nine in ten on the
// address of a registered device, which the window refuses; one in ten on a new address), each
// mixed with a repeated route-table reply of a registered device, and prints memory and the GUI
// thread's CPU share every 10 s during the flood and for 20 s after it.
//
// bench_discovery [devices, default 1024] [idle window seconds, default 20]
// bench_discovery flood [devices, default 512]

#include "core/deviceregistry.h"
#include "core/mythread.h"
#include "core/startupqueries.h"
#include "mainwindow.h"
#include "pvo_lib/DevManager.h"
#include "pvo_lib/libhooks.h"
#include "routing/cellrouteform.h"

#include "../common/procmeasure.h"
#include "../common/simdevices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <QVector>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <random>
#include <string>

using namespace SimDevices;

namespace {

using bench::runEvents;
using bench::statusKb;

constexpr int kTickMs = 20;
constexpr int kAnnouncePeriodMs = 2000;
constexpr int kFloodPerSecond = 300;
constexpr int kFloodSeconds = 60;

int g_devices = 1024;

struct Request
{
    uint32_t ip;
    QByteArray text;
};

// CPU time the device thread spends in the controller's own receive-side code (the library and
// the receive thread's handlers it calls in place of the receive thread), apart from building
// the simulated answers.
std::atomic<long long> g_controllerNs{0};

long long threadNs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Runs f, counted as the controller's work.
template<typename F> void asController(F f)
{
    const long long t0 = threadNs();
    f();
    g_controllerNs += threadNs() - t0;
}

QMutex g_requestLock;
QVector<Request> g_requests;
std::atomic<long> g_requestCount{0};

class Devices : public QThread
{
public:
    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
    clockid_t cpuClock = CLOCK_THREAD_CPUTIME_ID;
    std::atomic<bool> flood{false};
    std::atomic<long> floodAnnounced{0};

protected:
    void run() override
    {
        pthread_getcpuclockid(pthread_self(), &cpuClock);
        started = true;
        std::mt19937 rng(55);
        std::uniform_int_distribution<int> delay(5, 60);
        std::uniform_int_distribution<int> percent(0, 99);
        std::uniform_int_distribution<int> anyDevice(0, g_devices - 1);
        QVector<QByteArray> announcements;
        for (int i = 0; i < g_devices; ++i)
            announcements.append(announcement(i));
        const QByteArray repeatedPage = tableReply(0, g_devices, QStringLiteral("getAllRxCh"), 0);
        std::multimap<qint64, Request> inFlight; // answers by the time they arrive
        QElapsedTimer clock;
        clock.start();
        qint64 nextTick = kTickMs;
        qint64 floodStart = -1;
        long announced = 0;
        int nextDevice = 0;
        while (!stop) {
            const qint64 now = clock.elapsed();
            const long due = long(now * g_devices / kAnnouncePeriodMs);
            while (announced < due) {
                const int i = nextDevice;
                nextDevice = (nextDevice + 1) % g_devices;
                ++announced;
                const QByteArray &a = announcements.at(i);
                asController([&] {
                    userCallLib_handleUdp_mcast(a.constData(), a.size(), deviceIp(i), 9996);
                    MyThread::handleUdpMcast(a.constData(), a.size(), deviceIp(i), 9996);
                });
            }
            if (flood && floodStart < 0)
                floodStart = now;
            if (flood && now - floodStart < kFloodSeconds * 1000) {
                const long floodDue = long((now - floodStart) * kFloodPerSecond / 1000);
                while (floodAnnounced < floodDue) {
                    const long n = floodAnnounced++;
                    // One in ten on an address of its own (it may be polled and answer like any
                    // device), the others on the address of a registered device.
                    const uint32_t ip =
                        n % 10 == 0 ? deviceIp(g_devices + int(n / 10) % 4096) : deviceIp(anyDevice(rng));
                    const QByteArray a = announcement(QStringLiteral("FLOOD-%1").arg(n),
                                                      QStringLiteral("Flood %1").arg(n), ip, int(n));
                    asController([&] {
                        userCallLib_handleUdp_mcast(a.constData(), a.size(), ip, 9996);
                        MyThread::handleUdpMcast(a.constData(), a.size(), ip, 9996);
                    });
                    const uint32_t from = deviceIp(anyDevice(rng));
                    inFlight.emplace(now + delay(rng), Request{from, repeatedPage});
                }
            }
            QVector<Request> requests;
            {
                QMutexLocker locker(&g_requestLock);
                requests.swap(g_requests);
            }
            for (const Request &r : qAsConst(requests)) {
                const int dev = deviceOf(r.ip);
                if (dev < 0 || dev >= g_devices + 4096)
                    continue;
                const QByteArray reply = answer(dev, g_devices, r.text);
                inFlight.emplace(now + delay(rng), Request{r.ip, reply});
                if (percent(rng) < 20)
                    inFlight.emplace(now + delay(rng), Request{r.ip, reply});
            }
            bool delivered = false;
            while (!inFlight.empty() && inFlight.begin()->first <= clock.elapsed()) {
                const Request r = inFlight.begin()->second;
                inFlight.erase(inFlight.begin());
                asController([&] {
                    userCallLib_handleUdp_gui(r.text.constData(), r.text.size(), r.ip);
                    MyThread::handleUdpUnicast(r.text.constData(), r.text.size(), r.ip, 9998);
                });
                delivered = true;
            }
            if (clock.elapsed() >= nextTick) {
                nextTick += kTickMs;
                asController([] {
                    MyThread::onTick();
                    userCallLib_tick(kTickMs);
                });
            }
            if (!delivered && requests.isEmpty())
                QThread::msleep(1);
        }
    }
};

// The GUI thread's longest stall: the longest gap between two turns of a 5 ms timer, and what
// filled it (the events of more than 1 ms in it); and the longest single event and what it went to.
class ProbedApp : public QApplication
{
public:
    ProbedApp(int &argc, char **argv)
        : QApplication(argc, argv)
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.start(5);
        m_gap.start();
    }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (QThread::currentThread() != thread() || m_depth > 0) {
            ++m_depth;
            const bool r = QApplication::notify(receiver, event);
            --m_depth;
            return r;
        }
        if (receiver == &m_tick && event->type() == QEvent::Timer) {
            const qint64 gap = m_gap.nsecsElapsed();
            if (gap > longestGapNs) {
                longestGapNs = gap;
                longestGapEvents = m_gapEvents;
            }
            m_gapEvents.clear();
            m_gap.restart();
        }
        // The receiver may be gone once its event is handled.
        const char *className = receiver->metaObject()->className();
        const QString name = receiver->objectName();
        const QObject *parent = receiver->parent();
        const char *parentName = parent ? parent->metaObject()->className() : "";
        QElapsedTimer t;
        t.start();
        const int type = event->type();
        ++m_depth;
        const bool r = QApplication::notify(receiver, event);
        --m_depth;
        const qint64 ns = t.nsecsElapsed();
        if (ns > 1000000 || ns > longestNs) {
            const QString what = QStringLiteral("%1%2 (in %3), event %4")
                                     .arg(QString::fromLatin1(className),
                                          name.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(name),
                                          QString::fromLatin1(parentName))
                                     .arg(type);
            if (ns > longestNs) {
                longestNs = ns;
                longestWhat = what;
            }
            if (ns > 1000000)
                m_gapEvents << QStringLiteral("%1 ms %2").arg(ns / 1e6, 0, 'f', 0).arg(what);
        }
        return r;
    }

    // The probe's own timer wakes the thread 200 times a second: it is stopped while the idle
    // CPU share is measured.
    void probe(bool on)
    {
        if (on)
            m_tick.start(5);
        else
            m_tick.stop();
        resetLongest();
    }

    void resetLongest()
    {
        longestNs = longestGapNs = 0;
        longestWhat.clear();
        longestGapEvents.clear();
        m_gapEvents.clear();
        m_gap.restart();
    }

    // The gap still open included, as the longest stall.
    qint64 longestGap() const { return std::max(longestGapNs, m_gap.nsecsElapsed()); }

    qint64 longestNs = 0;
    QString longestWhat;
    qint64 longestGapNs = 0;
    QStringList longestGapEvents;

private:
    QTimer m_tick;
    QElapsedTimer m_gap;
    QStringList m_gapEvents;
    int m_depth = 0;
};

// How often the calling thread went to sleep and was woken again.
long wakeUps()
{
    std::ifstream f("/proc/thread-self/status");
    std::string line;
    while (std::getline(f, line)) {
        if (line.compare(0, 24, "voluntary_ctxt_switches:") == 0)
            return std::atol(line.c_str() + 24);
    }
    return -1;
}

double cpuSeconds(clockid_t id)
{
    timespec ts;
    clock_gettime(id, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

int completeDevices()
{
    int n = 0;
    for (s_lib_dev *d : userCallLib_getAllDev())
        n += isRouteComplete(d) ? 1 : 0;
    return n;
}

// GUI thread and process CPU shares and memory over slices of a window.
void sample(const char *what, int seconds, const CellRouteForm *grid, const Devices &devices, ProbedApp &app)
{
    for (int s = 0; s < seconds; s += 10) {
        const double gui0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double all0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double sim0 = cpuSeconds(devices.cpuClock);
        const long long receive0 = g_controllerNs.load();
        const int redraws0 = grid->redrawCount();
        app.resetLongest();
        QElapsedTimer wall;
        wall.start();
        runEvents(10000);
        const double w = wall.elapsed() / 1000.0;
        const double receive = (g_controllerNs.load() - receive0) / 1e9 / w * 100.0;
        const double simulator = (cpuSeconds(devices.cpuClock) - sim0) / w * 100.0 - receive;
        const double all = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - all0) / w * 100.0;
        std::printf(
            "  %s %3d-%3d s: controller %5.1f %% (GUI thread %5.1f %%, receive-side %5.1f %%), process "
            "%5.1f %%, longest stall %4.0f ms (event %.0f ms: %s), %d redraws, %d registered, memory "
            "%.1f MB\n",
            what, s, s + 10, all - simulator, (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - gui0) / w * 100.0,
            receive, all, app.longestGap() / 1e6, app.longestNs / 1e6, qPrintable(app.longestWhat),
            grid->redrawCount() - redraws0, int(g_deviceRegistry->devDetailListCopy().size()),
            statusKb("VmRSS:") / 1024.0);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    const bool flood = argc > 1 && qstrcmp(argv[1], "flood") == 0;
    const int first = flood ? 2 : 1;
    g_devices = flood ? 512 : 1024;
    if (argc > first)
        g_devices = qBound(1, std::atoi(argv[first]), LIB_MAX_DEV);
    const double window = !flood && argc > 2 ? std::atof(argv[2]) : 20.0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ProbedApp app(argc, argv);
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
        return length;
    });
    mainWindow->show();
    auto *grid = qobject_cast<CellRouteForm *>(mainWindow->pageWidget(0));
    if (!grid)
        return 1;

    Devices devices;
    QElapsedTimer clock;
    clock.start();
    const double gui0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    app.resetLongest();
    devices.start();
    while (!devices.started)
        QThread::yieldCurrentThread();

    // Discovery: every device in the grid, its start-up queries sent and its tables polled, then
    // 3 s with nothing left to do.
    double inGrid = -1;
    qint64 settledSince = -1;
    while (clock.elapsed() < 300000) {
        runEvents(10);
        if (inGrid < 0 && grid->model().source().devices.size() >= g_devices)
            inGrid = clock.elapsed() / 1000.0;
        const bool settled = inGrid >= 0 && completeDevices() == g_devices && StartupQueries::inFlight() == 0;
        if (!settled)
            settledSince = -1;
        else if (settledSince < 0)
            settledSince = clock.elapsed();
        else if (clock.elapsed() - settledSince >= 3000)
            break;
    }
    const double settledAt = (settledSince < 0 ? clock.elapsed() : settledSince) / 1000.0;
    std::printf("%d devices: every device in the grid after %.1f s, all tables polled and queries sent after "
                "%.1f s\n",
                g_devices, inGrid, settledAt);
    std::printf("discovery: GUI thread's longest stall %.0f ms, GUI thread CPU %.1f s, %d grid redraws, %d "
                "rebuilds, %ld requests\n",
                app.longestGap() / 1e6, cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - gui0, grid->redrawCount(),
                grid->rebuildCount(), g_requestCount.load());
    std::printf("discovery: longest single event %.0f ms: %s\n", app.longestNs / 1e6,
                qPrintable(app.longestWhat));
    std::printf("discovery: longest gap %.0f ms: %s\n", app.longestGapNs / 1e6,
                qPrintable(app.longestGapEvents.join(QStringLiteral("; "))));
    std::fflush(stdout);

    if (!flood) {
        const double gui1 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double all1 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double sim1 = cpuSeconds(devices.cpuClock);
        const long long receive1 = g_controllerNs.load();
        const int redraws1 = grid->redrawCount();
        const long requests1 = g_requestCount.load();
        const long wakes1 = wakeUps();
        app.probe(false);
        clock.restart();
        runEvents(int(window * 1000));
        const double wall = clock.elapsed() / 1000.0;
        const double all = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - all1) / wall * 100.0;
        const double gui = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - gui1) / wall * 100.0;
        const double receive = (g_controllerNs.load() - receive1) / 1e9 / wall * 100.0;
        // The device thread's own work: its CPU time but for the controller's handlers it ran.
        const double simulator = (cpuSeconds(devices.cpuClock) - sim1) / wall * 100.0 - receive;
        std::printf("after discovery, %.1f s: CONTROLLER %.1f %% of a core (GUI thread %.1f %%, receive-side "
                    "handlers %.1f %%, other threads %.1f %%); simulated devices %.1f %%; whole process %.1f "
                    "%%\n",
                    wall, all - simulator, gui, receive, all - simulator - gui - receive, simulator, all);
        std::printf(
            "after discovery: GUI thread woken %.0f times a second, longest single event %.0f ms (%s), "
            "%d grid redraws, %ld requests\n",
            (wakeUps() - wakes1) / wall, app.longestNs / 1e6, qPrintable(app.longestWhat),
            grid->redrawCount() - redraws1, g_requestCount.load() - requests1);
    } else {
        std::printf("flood of %d new device ids per second for %d s:\n", kFloodPerSecond, kFloodSeconds);
        std::fflush(stdout);
        devices.flood = true;
        sample("during", kFloodSeconds, grid, devices, app);
        sample("after ", 20, grid, devices, app);
        std::printf("flood: %ld announcements\n", devices.floodAnnounced.load());
    }
    std::printf("memory: peak (VmHWM) %.1f MB, now (VmRSS) %.1f MB\n", statusKb("VmHWM:") / 1024.0,
                statusKb("VmRSS:") / 1024.0);
    std::fflush(stdout);

    devices.stop = true;
    devices.wait();
    setSendUdpHook(nullptr);
    setNotifyHook(nullptr);
    std::_Exit(0); // the window's teardown is not measured
}
