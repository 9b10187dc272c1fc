// The device window's clock event log under clock events, offscreen.
//
// bench_clocklog page [events, default 1000]
//     One clock page on screen with a full log (100000 characters). Events one a frame (each
//     followed by 25 ms of the event loop: the event, the log's step and one repaint of the page),
//     then back to back (a burst, drawn as the loop gets to it), then with the page out of sight:
//     the GUI thread's CPU time per event; and, for comparison, one full repaint of the page.
// bench_clocklog burst [seconds, default 60] [events/s, default 300] [clock|settings]
//     The real main window and one device window (on its clock page, or its settings page) of a
//     simulated device. A thread stands in for the receive thread: it announces the device, answers
//     the window's requests and sends the device's clock events, each with its own offset, through
//     the receive thread's own multicast handler at the given rate. When the burst ends it sends one
//     failure reply ("clrDelayStatUcast", "fail") through the receive thread's unicast handler; the
//     bench prints how long after the burst's end the reply's box showed, and the GUI thread's CPU
//     share during and after the burst.
// bench_clocklog windows [seconds, default 60] [windows, default 12] [events/s, default 4]
//     That many devices, each with its window open on its clock page and a full log to begin with,
//     each device sending that many clock events a second: the GUI thread's CPU share.

#include "core/deviceregistry.h"
#include "core/mythread.h"
#include "devicewindow/devicewindow.h"
#include "devicewindow/devwin.h"
#include "mainwindow.h"
#include "overview/clock.h"
#include "pvo_lib/DevManager.h"
#include "pvo_lib/libhooks.h"

#include "../common/simdevices.h"
#include "../common/simreplies.h"
#include "../common/procmeasure.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMutex>
#include <QPlainTextEdit>
#include <QTextEdit>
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

QByteArray clockEvent(int dev, long n)
{
    return compact({{"devId", devId(dev)},
                    {"event", "masterOffset"},
                    {"offset", QString::number(n)},
                    {"state", "3"}});
}

QString clockMessage(int dev, long n)
{
    QJsonObject o = QJsonDocument::fromJson(clockEvent(dev, n)).object();
    o.insert(QStringLiteral("ops"), QStringLiteral("clockEvent"));
    o.insert(QStringLiteral("remoteIp"), dotted(deviceIp(dev)));
    return QString::fromUtf8(compact(o));
}

// ---- page ----

int runPage(int events)
{
    Clock clock;
    clock.resize(1245, 835);
    clock.setDevIp(dotted(deviceIp(0)));
    clock.show();
    runEvents(50);
    long n = 0;
    while (clock.view()->toPlainText().size() < Clock::MaxLogLength) {
        for (int i = 0; i < 500; ++i)
            clock.handleMessage(clockMessage(0, n++));
        runEvents(50);
    }
    std::printf("log full: %d characters after %ld events\n", clock.view()->toPlainText().size(), n);

    // What drawing the page costs by itself, whatever the log does.
    double cpu0 = threadCpuSeconds();
    for (int i = 0; i < 50; ++i)
        clock.repaint();
    std::printf("a full repaint of the page: %.3f ms of GUI thread\n", (threadCpuSeconds() - cpu0) * 1000.0 / 50);

    // One a frame.
    cpu0 = threadCpuSeconds();
    for (int i = 0; i < events; ++i) {
        clock.handleMessage(clockMessage(0, n++));
        runEvents(25);
    }
    double cpu = threadCpuSeconds() - cpu0;
    std::printf("one event a frame: %.3f ms of GUI thread per event (%d events)\n", cpu * 1000.0 / events,
                events);

    // Back to back.
    cpu0 = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    for (int i = 0; i < events; ++i) {
        clock.handleMessage(clockMessage(0, n++));
        QCoreApplication::processEvents();
    }
    runEvents(100);
    cpu = threadCpuSeconds() - cpu0;
    std::printf("back to back: %.3f ms of GUI thread per event (%lld ms for %d events)\n",
                cpu * 1000.0 / events, wall.elapsed() - 100, events);
    std::printf("shown text: %d characters, ends with the last event: %s\n", clock.view()->toPlainText().size(),
                clock.view()->toPlainText().endsWith(QString::number(n - 1) + QLatin1String("\",\"state\":\"3\"}"))
                    ? "yes"
                    : "no");

    // Out of sight.
    clock.hide();
    cpu0 = threadCpuSeconds();
    for (int i = 0; i < events; ++i) {
        clock.handleMessage(clockMessage(0, n++));
        QCoreApplication::processEvents();
    }
    cpu = threadCpuSeconds() - cpu0;
    std::printf("page hidden: %.3f ms of GUI thread per event\n", cpu * 1000.0 / events);
    cpu0 = threadCpuSeconds();
    clock.show();
    runEvents(50);
    cpu = threadCpuSeconds() - cpu0;
    std::printf("shown again: %.1f ms to catch up; %d characters\n", cpu * 1000.0,
                clock.view()->toPlainText().size());
    return 0;
}

// ---- the main window with simulated devices ----

QMutex g_requestLock;
QVector<Request> g_requests;

class Devices : public QThread
{
public:
    int devices = 1;
    std::atomic<bool> stop{false};
    std::atomic<double> eventsPerSecond{0}; // per device
    std::atomic<bool> sendFailure{false};
    std::atomic<long> eventsSent{0};
    QElapsedTimer failureSentAt;

protected:
    void run() override
    {
        QElapsedTimer clock;
        clock.start();
        qint64 nextTick = kTickMs;
        qint64 nextAnnounce = 0;
        double rate = 0;
        qint64 rateFrom = 0;
        long sentAtRateStart = 0;
        while (!stop) {
            const qint64 now = clock.elapsed();
            if (now >= nextAnnounce) {
                nextAnnounce += kAnnouncePeriodMs;
                for (int i = 0; i < devices; ++i) {
                    const QByteArray a = announcement(i);
                    userCallLib_handleUdp_mcast(a.constData(), a.size(), deviceIp(i), 9996);
                    MyThread::handleUdpMcast(a.constData(), a.size(), deviceIp(i), 9996);
                }
            }
            if (eventsPerSecond != rate) {
                rate = eventsPerSecond;
                rateFrom = now;
                sentAtRateStart = eventsSent;
            }
            // The clock events due by now, devices in turn.
            const long due = sentAtRateStart + long(double(now - rateFrom) * rate * devices / 1000.0);
            while (rate > 0 && eventsSent < due) {
                const long n = eventsSent++;
                const int dev = int(n % devices);
                const QByteArray e = clockEvent(dev, n);
                userCallLib_handleUdp_mcast(e.constData(), e.size(), deviceIp(dev), 9996);
                MyThread::handleUdpMcast(e.constData(), e.size(), deviceIp(dev), 9996);
            }
            if (sendFailure.exchange(false)) {
                const QByteArray reply = compact({{"ops", "clrDelayStatUcast"},
                                                  {"devId", devId(0)},
                                                  {"sdpId", "0"},
                                                  {"result", "fail"}});
                failureSentAt.start();
                deliverUnicast(reply, deviceIp(0));
            }
            QVector<Request> requests;
            {
                QMutexLocker locker(&g_requestLock);
                requests.swap(g_requests);
            }
            answerRequests(requests, devices);
            if (clock.elapsed() >= nextTick) {
                nextTick += kTickMs;
                MyThread::onTick();
                userCallLib_tick(kTickMs);
            }
            QThread::msleep(1);
        }
    }
};

// Notes when a dialog window shows, and closes it.
class BoxWatch : public QObject
{
public:
    QElapsedTimer since;
    qint64 shownAfterMs = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && shownAfterMs < 0 && since.isValid()) {
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (dialog && dialog->isWindow()) {
                shownAfterMs = since.elapsed();
                QTimer::singleShot(0, dialog, &QDialog::close);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

MainWindow *startMainWindow()
{
    auto *mainWindow = new MainWindow;
    for (QTimer *timer : mainWindow->findChildren<QTimer *>()) {
        if (timer->isSingleShot() && timer->interval() == 300)
            timer->stop();
    }
    setSendUdpHook([](const char *data, int length, uint32_t ip, uint16_t) {
        QMutexLocker locker(&g_requestLock);
        g_requests.append({ip, QByteArray(data, length)});
        return length;
    });
    mainWindow->show();
    return mainWindow;
}

bool openWindows(MainWindow *mainWindow, int devices, int page)
{
    QElapsedTimer wait;
    wait.start();
    while (g_deviceRegistry->devDetailListCopy().size() < devices && wait.elapsed() < 30000)
        runEvents(100);
    if (g_deviceRegistry->devDetailListCopy().size() < devices) {
        std::printf("devices did not register\n");
        return false;
    }
    for (int i = 0; i < devices; ++i) {
        mainWindow->slot_showDevWindow(devId(i));
        DevWin *w = mainWindow->devWindow(devId(i));
        if (!w || !w->deviceWindow()) {
            std::printf("no window for %s\n", qPrintable(devId(i)));
            return false;
        }
        if (QAbstractButton *b = w->deviceWindow()->pageButtons()->button(page))
            b->click();
    }
    runEvents(1000);
    return true;
}

Clock *clockOf(MainWindow *mainWindow, int dev)
{
    DevWin *w = mainWindow->devWindow(devId(dev));
    return w && w->deviceWindow() ? w->deviceWindow()->clockPage() : nullptr;
}

void stopDevices(Devices &devices)
{
    devices.stop = true;
    devices.wait();
    setSendUdpHook(nullptr);
}

int runBurst(double seconds, double rate, bool clockPage)
{
    MainWindow *mainWindow = startMainWindow();
    Devices devices;
    devices.devices = 1;
    devices.start();
    if (!openWindows(mainWindow, 1, clockPage ? 6 : 0)) {
        stopDevices(devices);
        std::_Exit(1);
    }
    BoxWatch boxes;
    qApp->installEventFilter(&boxes);

    double cpu0 = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    devices.eventsPerSecond = rate;
    runEvents(int(seconds * 1000));
    devices.eventsPerSecond = 0;
    const double burstWall = wall.elapsed() / 1000.0;
    const double burstCpu = threadCpuSeconds() - cpu0;
    const long sent = devices.eventsSent;
    boxes.since.start();
    devices.sendFailure = true;
    std::printf("burst: %ld distinct clock events in %.1f s (%.0f/s), window on its %s page; GUI thread %.1f %% of a "
                "core during the burst\n",
                sent, burstWall, sent / burstWall, clockPage ? "clock" : "settings", burstCpu / burstWall * 100.0);

    // Up to 15 minutes for the box.
    cpu0 = threadCpuSeconds();
    wall.restart();
    while (boxes.shownAfterMs < 0 && wall.elapsed() < 15 * 60 * 1000)
        runEvents(5);
    const double afterWall = wall.elapsed() / 1000.0;
    const double afterCpu = threadCpuSeconds() - cpu0;
    if (boxes.shownAfterMs >= 0)
        std::printf("failure reply sent at the burst's end: its box showed after %lld ms\n", boxes.shownAfterMs);
    else
        std::printf("failure reply sent at the burst's end: no box within %.0f s\n", afterWall);
    std::printf("GUI thread until then: %.1f %% of a core over %.1f s\n", afterCpu / qMax(afterWall, 0.001) * 100.0,
                afterWall);
    cpu0 = threadCpuSeconds();
    runEvents(5000);
    std::printf("GUI thread in the 5 s after: %.1f %% of a core\n", (threadCpuSeconds() - cpu0) / 5.0 * 100.0);
    if (Clock *clock = clockOf(mainWindow, 0)) {
        const QString shown = clock->view()->toPlainText();
        std::printf("clock log: %d characters shown, last event shown: %s\n", shown.size(),
                    shown.endsWith(QString::number(sent - 1) + QLatin1String("\",\"state\":\"3\"}")) ? "yes" : "no");
    }
    std::printf("memory: peak (VmHWM) %.1f MB, now (VmRSS) %.1f MB\n", statusKb("VmHWM:") / 1024.0,
                statusKb("VmRSS:") / 1024.0);
    std::fflush(stdout);
    qApp->removeEventFilter(&boxes);
    stopDevices(devices);
    std::_Exit(0);
}

int runWindows(double seconds, int windows, double rate)
{
    MainWindow *mainWindow = startMainWindow();
    Devices devices;
    devices.devices = windows;
    devices.start();
    if (!openWindows(mainWindow, windows, 6)) {
        stopDevices(devices);
        std::_Exit(1);
    }
    // Every log full to begin with (as after some minutes of events).
    QElapsedTimer fill;
    fill.start();
    for (int d = 0; d < windows; ++d) {
        Clock *clock = clockOf(mainWindow, d);
        for (long n = 0; n < 1500; ++n)
            clock->handleMessage(clockMessage(d, 1000000 + n));
    }
    runEvents(500);
    std::printf("%d windows on their clock pages, logs filled in %.1f s\n", windows, fill.elapsed() / 1000.0);

    devices.eventsPerSecond = rate;
    runEvents(2000);
    const long sent0 = devices.eventsSent;
    const double cpu0 = threadCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    int slice = 0;
    double sliceCpu = cpu0;
    while (wall.elapsed() < qint64(seconds * 1000)) {
        runEvents(10000);
        const double now = threadCpuSeconds();
        std::printf("  %3d s: GUI thread %.1f %% of a core, VmRSS %.1f MB\n", (++slice) * 10,
                    (now - sliceCpu) / 10.0 * 100.0, statusKb("VmRSS:") / 1024.0);
        std::fflush(stdout);
        sliceCpu = now;
    }
    const double w = wall.elapsed() / 1000.0;
    std::printf("%d windows, %.0f events/s each (%ld events in %.0f s): GUI thread %.1f %% of a core\n", windows,
                rate, devices.eventsSent - sent0, w, (threadCpuSeconds() - cpu0) / w * 100.0);
    std::printf("memory: peak (VmHWM) %.1f MB, now (VmRSS) %.1f MB\n", statusKb("VmHWM:") / 1024.0,
                statusKb("VmRSS:") / 1024.0);
    std::fflush(stdout);
    stopDevices(devices);
    std::_Exit(0);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("page");
    const auto number = [&](int i, double fallback) { return argc > i ? std::atof(argv[i]) : fallback; };
    if (mode == QLatin1String("page"))
        return runPage(int(number(2, 1000)));
    if (mode == QLatin1String("burst"))
        return runBurst(number(2, 60), number(3, 300),
                        argc <= 4 || QLatin1String(argv[4]) != QLatin1String("settings"));
    if (mode == QLatin1String("windows"))
        return runWindows(number(2, 60), int(number(3, 12)), number(4, 4));
    std::printf("bench_clocklog page [events] | burst [seconds] [events/s] [clock|settings] | windows [seconds] "
                "[windows] [events/s]\n");
    return 2;
}
