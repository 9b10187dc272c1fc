// The real main window (offscreen) discovering simulated devices as a busy network shows them:
// every device announces itself every 2 s and answers each request (the poller's repeats
// included) after 5 to 60 ms, one answer in five twice, so answers come late, doubled and out of
// order. The devices live in a thread that stands in for the receive thread: it hands each
// datagram to the device-manager library and then to the receive thread's own handler, and runs
// the 20 ms tick; nothing touches a socket.
//
// Prints the time until every device is in the grid, the GUI thread's longest stall during
// discovery (and the single longest event behind it), when the last start-up read (version,
// debug information, channel-name pages) of any device was answered and how many of each were
// asked, the CPU share over the idle window after it
// and the peak memory. The CPU share is given for the controller (the whole process but the
// simulated devices' own work: the device thread's time outside the controller's handlers it
// runs), split into the GUI thread and the receive-side handlers, and for the whole process.
// With "flood" it then announces new device ids at 300 per second for 60 s (nine in ten on the
// address of a registered device, which the window refuses; one in ten on a new address), each
// mixed with a repeated route-table reply of a registered device, and prints memory and the GUI
// thread's CPU share every 10 s during the flood and for 20 s after it.
//
// With "replies" it opens the window of the first device and then sends it replies, at 2,000,
// 20,000 and 50,000 a second, all alike or each its own (a level reading whose values change),
// from the device's address and from an address no device has, while the window is resized
// every 50 ms: for each run the replies sent, the GUI thread's longest stall and CPU share, what
// waited for the GUI thread at most, the readings that gave way and the replies dropped, the
// peak memory during the run and the memory once everything was delivered (against the memory
// before the first run). Two last runs at 20,000 a second from the device hold the GUI thread
// for 2 s midway, so that the replies pile up to the hand-off's bound.
//
// bench_discovery [devices, default 1024] [idle window seconds, default 20]
// bench_discovery flood [devices, default 512]
// bench_discovery replies [devices, default 16] [seconds per run, default 5]

#include "core/coreeventpump.h"
#include "core/deviceregistry.h"
#include "core/mythread.h"
#include "core/startupqueries.h"
#include "devicewindow/devwin.h"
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

// The start-up reads: version, debug information and the channel-name pages. How many of each
// were asked (a device asked twice shows as more than one per device), and when the last device
// had the answers to all of them (ms since the devices started; the channel names count once
// their last list, the analog inputs' one page, is answered).
const char *const kStartupReads[] = {"getVersion",     "getDebugInfo",      "getAllChNameRx",
                                     "getAllChNameTx", "getAllPhyChNameTx", "getAllPhyChNameRx"};
constexpr int kStartupReadKinds = int(std::size(kStartupReads));
std::atomic<long long> g_lastStartupAnswerMs{-1};
std::atomic<long> g_startupAsked[kStartupReadKinds];
std::atomic<int> g_startupComplete{0};
QVector<int> g_startupSeen; // device thread only: a bit per read answered

int startupReadOf(const QByteArray &text)
{
    for (int k = 0; k < kStartupReadKinds; ++k) {
        if (text.contains(QByteArray("\"ops\":\"") + kStartupReads[k] + '"'))
            return k;
    }
    return -1;
}

// A device's reading of its analog input levels; n varies the values.
QByteArray levelReply(long n)
{
    return compact(
        {{"arr", QJsonArray{QString::number(-(n % 600) / 10.0), QString::number(-(n / 600 % 600) / 10.0)}},
         {"idNext", "2"},
         {"idStart", "0"},
         {"ops", "getAllPhyVolumeDbRx"},
         {"result", "succ"}});
}

class Devices : public QThread
{
public:
    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
    clockid_t cpuClock = CLOCK_THREAD_CPUTIME_ID;
    std::atomic<bool> flood{false};
    std::atomic<long> floodAnnounced{0};
    // A flood of replies: how many a second (0: none), from which address, each its own or all
    // alike; the replies sent so far and the largest resident memory seen meanwhile (kB).
    std::atomic<int> replyRate{0};
    std::atomic<uint32_t> replyFrom{0};
    std::atomic<bool> replyDistinct{false};
    std::atomic<long> repliesSent{0};
    std::atomic<long> peakRssKb{0};

protected:
    void run() override
    {
        pthread_getcpuclockid(pthread_self(), &cpuClock);
        started = true;
        std::mt19937 rng(55);
        std::uniform_int_distribution<int> delay(5, 60);
        std::uniform_int_distribution<int> percent(0, 99);
        std::uniform_int_distribution<int> anyDevice(0, g_devices - 1);
        g_startupSeen.fill(0, g_devices);
        QVector<QByteArray> announcements;
        for (int i = 0; i < g_devices; ++i)
            announcements.append(announcement(i));
        const QByteArray repeatedPage = tableReply(0, g_devices, QStringLiteral("getAllRxCh"), 0);
        std::multimap<qint64, Request> inFlight; // answers by the time they arrive
        QElapsedTimer clock;
        clock.start();
        qint64 nextTick = kTickMs;
        qint64 floodStart = -1;
        qint64 repliesStart = -1;
        qint64 nextRssSample = 0;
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
            const int rate = replyRate;
            if (rate > 0 && repliesStart < 0) {
                repliesStart = now;
                repliesSent = 0;
            } else if (rate == 0) {
                repliesStart = -1;
            }
            if (rate > 0) {
                const long repliesDue = long((now - repliesStart) * rate / 1000);
                const uint32_t from = replyFrom;
                const bool distinct = replyDistinct;
                // At most 5 ms of them at a time: the requests and the tick get their turn.
                const long batchEnd = std::min<long>(repliesDue, repliesSent + std::max(1, rate / 200));
                while (replyRate > 0 && repliesSent < batchEnd) {
                    const long n = repliesSent++;
                    const QByteArray r = levelReply(distinct ? n : 0);
                    asController([&] {
                        userCallLib_handleUdp_gui(r.constData(), r.size(), from);
                        MyThread::handleUdpUnicast(r.constData(), r.size(), from, 9998);
                    });
                }
            }
            if (now >= nextRssSample) {
                nextRssSample = now + 50;
                peakRssKb = std::max(peakRssKb.load(), statusKb("VmRSS:"));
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
                const int read = startupReadOf(r.text);
                const int dev = deviceOf(r.ip);
                const int bit = read == 0 ? 1 : read == 1 ? 2 : read == kStartupReadKinds - 1 ? 4 : 0;
                if (bit != 0 && dev >= 0 && dev < g_startupSeen.size() && g_startupSeen[dev] != 7) {
                    g_startupSeen[dev] |= bit;
                    if (g_startupSeen[dev] == 7) {
                        ++g_startupComplete;
                        g_lastStartupAnswerMs = clock.elapsed();
                    }
                }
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

// One flood of replies and what it cost; the window is resized every 50 ms meanwhile.
void replyRun(Devices &devices, ProbedApp &app, CoreEventPump *pump, QWidget *window, int rate, bool distinct,
              bool fromDevice, double seconds, long baseKb, int holdMs = 0)
{
    devices.replyFrom = fromDevice ? deviceIp(0) : (10u << 24) | (3u << 16) | (200u << 8) | 200u;
    devices.replyDistinct = distinct;
    devices.peakRssKb = statusKb("VmRSS:");
    const GuiHandoff::Stats before = pump->handoffStats();
    int mostPending = 0;
    QTimer resize;
    bool wide = false;
    QObject::connect(&resize, &QTimer::timeout, [&] {
        wide = !wide;
        window->resize(wide ? 1400 : 1100, wide ? 900 : 760);
        mostPending = std::max(mostPending, pump->handoffStats().pendingReplies);
    });
    resize.start(50);
    // A GUI thread held up (a long redraw, a slow slot) lets the replies pile up to the bound.
    if (holdMs > 0)
        QTimer::singleShot(int(seconds * 500), [holdMs] { QThread::msleep(holdMs); });
    app.resetLongest();
    const double gui0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    QElapsedTimer wall;
    wall.start();
    devices.replyRate = rate;
    runEvents(int(seconds * 1000));
    devices.replyRate = 0;
    const double floodSeconds = wall.elapsed() / 1000.0;
    const long sent = devices.repliesSent;
    const double gui = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - gui0) / floodSeconds * 100.0;
    QElapsedTimer drain;
    drain.start();
    while (pump->pending() > 0 && drain.elapsed() < 60000)
        runEvents(10);
    const double drained = drain.elapsed() / 1000.0;
    resize.stop();
    const qint64 stall = app.longestGap();
    runEvents(1000);
    const GuiHandoff::Stats after = pump->handoffStats();
    std::printf(
        "  %6d/s %-9s from %-10s%s: %6.0f/s sent, GUI thread %5.1f %% and longest stall %5.0f ms, at most "
        "%5d "
        "waiting, %7lld gave way, %7lld dropped, delivered %4.1f s after; memory peak %+6.1f MB, after "
        "%+5.1f MB\n",
        rate, distinct ? "distinct" : "identical", fromDevice ? "the device" : "elsewhere",
        holdMs > 0 ? qPrintable(QStringLiteral(", GUI held %1 s").arg(holdMs / 1000.0)) : "",
        sent / floodSeconds, gui, stall / 1e6, mostPending, after.givenWay - before.givenWay,
        after.dropped - before.dropped, drained, (devices.peakRssKb - baseKb) / 1024.0,
        (statusKb("VmRSS:") - baseKb) / 1024.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    const bool flood = argc > 1 && qstrcmp(argv[1], "flood") == 0;
    const bool replies = argc > 1 && qstrcmp(argv[1], "replies") == 0;
    const int first = flood || replies ? 2 : 1;
    g_devices = flood ? 512 : replies ? 16 : 1024;
    if (argc > first)
        g_devices = qBound(1, std::atoi(argv[first]), LIB_MAX_DEV);
    const double window = !flood && !replies && argc > 2 ? std::atof(argv[2]) : 20.0;
    const double runSeconds = replies && argc > 3 ? std::atof(argv[3]) : 5.0;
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
        const QByteArray text(data, length);
        const int read = startupReadOf(text);
        if (read >= 0)
            ++g_startupAsked[read];
        QMutexLocker locker(&g_requestLock);
        g_requests.append({ip, text});
        ++g_requestCount;
        return length;
    });
    mainWindow->show();
    auto *grid = qobject_cast<CellRouteForm *>(mainWindow->pageWidget(0));
    if (!grid)
        return 1;

    // Replies handed to the windows during discovery, and how many of them start-up answers.
    long delivered = 0;
    long startupDelivered = 0;
    QMetaObject::Connection counting;
    if (auto *pump = mainWindow->findChild<CoreEventPump *>()) {
        counting = QObject::connect(pump, &CoreEventPump::message, [&](const QString &m) {
            ++delivered;
            if (startupReadOf(m.toUtf8()) >= 0)
                ++startupDelivered;
        });
    }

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
    QStringList asked;
    for (int k = 0; k < kStartupReadKinds; ++k)
        asked << QStringLiteral("%1 %2").arg(QLatin1String(kStartupReads[k])).arg(g_startupAsked[k].load());
    std::printf(
        "discovery: start-up reads (version, debug information, channel names) of the last of %d devices "
        "answered after %.1f s; asked: %s\n",
        g_startupComplete.load(), g_lastStartupAnswerMs.load() / 1000.0,
        qPrintable(asked.join(QStringLiteral(", "))));
    std::printf("discovery: %ld replies handed to the windows, %ld of them start-up answers\n", delivered,
                startupDelivered);
    QObject::disconnect(counting);
    std::printf("discovery: longest single event %.0f ms: %s\n", app.longestNs / 1e6,
                qPrintable(app.longestWhat));
    std::printf("discovery: longest gap %.0f ms: %s\n", app.longestGapNs / 1e6,
                qPrintable(app.longestGapEvents.join(QStringLiteral("; "))));
    std::fflush(stdout);

    if (replies) {
        mainWindow->slot_showDevWindow(devId(0));
        DevWin *w = mainWindow->devWindow(devId(0));
        auto *pump = mainWindow->findChild<CoreEventPump *>();
        if (!w || !pump)
            return 1;
        runEvents(2000);
        const long baseKb = statusKb("VmRSS:");
        std::printf("replies to the window of %s (memory before: %.1f MB):\n", qPrintable(devId(0)),
                    baseKb / 1024.0);
        for (const int rate : {2000, 20000, 50000}) {
            for (const bool distinct : {true, false}) {
                for (const bool fromDevice : {true, false})
                    replyRun(devices, app, pump, w, rate, distinct, fromDevice, runSeconds, baseKb);
            }
        }
        for (const bool distinct : {true, false})
            replyRun(devices, app, pump, w, 20000, distinct, true, runSeconds, baseKb, 2000);
    } else if (!flood) {
        const double gui1 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const double all1 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double sim1 = cpuSeconds(devices.cpuClock);
        const long long receive1 = g_controllerNs.load();
        const int redraws1 = grid->redrawCount();
        const long requests1 = g_requestCount.load();
        const long wakes1 = wakeUps();
        long startupAsked1 = 0;
        for (const auto &n : g_startupAsked)
            startupAsked1 += n;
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
        long startupAsked2 = 0;
        for (const auto &n : g_startupAsked)
            startupAsked2 += n;
        std::printf("after discovery: %ld start-up reads asked again (the overview's polls)\n",
                    startupAsked2 - startupAsked1);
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
