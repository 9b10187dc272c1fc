// The receive thread on the loopback address: datagram limits, sending from any thread while the
// thread stops and starts, and the tick.

#include "core/coreevents.h"
#include "core/deviceports.h"
#include "core/mythread.h"
#include "core/sendnotices.h"
#include "core/startupqueries.h"
#include "dispatchfixture.h"
#include "ipaddr.h"
#include "pvo_lib/DevManager.h"
#include "pvo_lib/libhooks.h"
#include "waitlimits.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

#include <atomic>
#include <thread>

class TestMyThread : public QObject
{
    Q_OBJECT

private:
    QStringList m_messages;

    static void stopThread()
    {
        g_myThread->stop = true;
        g_myThread->quit();
        g_myThread->wait();
    }

    static void startThread(const char *address)
    {
        g_selectedIp = ipStringToU32(address);
        g_myThread->stop = false;
        g_myThread->start();
    }

    // Waits until the thread has its socket (or has ended).
    static bool ready()
    {
        QDeadlineTimer deadline(WaitLimits::generousMs());
        while (g_myThread->unicastPort() == 0 && g_myThread->isRunning() && !deadline.hasExpired())
            QThread::msleep(2);
        return g_myThread->unicastPort() != 0;
    }

private slots:
    void initTestCase()
    {
        MyThread::installLibraryHooks();
        connect(
            coreEvents(), &CoreEvents::signal_recv_message, this,
            [this](const QString &m) { m_messages << m; }, Qt::QueuedConnection);
    }

    void cleanup()
    {
        stopThread();
        DispatchFixture::clearLibrary();
        m_messages.clear();
    }

    void refusesWhileStopped()
    {
        const char text[] = "x";
        QCOMPARE(sendUdp(text, 1, ipStringToU32("127.0.0.1"), 9), -1);
        startThread("127.0.0.1");
        QVERIFY(ready());
        QCOMPARE(g_boundIp.load(), ipStringToU32("127.0.0.1"));
        QCOMPARE(sendUdp(text, 1, 0, 9), -1); // 0.0.0.0 would reach this host
        stopThread();
        QCOMPARE(g_myThread->unicastPort(), uint16_t(0));
        QCOMPARE(sendUdp(text, 1, ipStringToU32("127.0.0.1"), 9), -1);
    }

    // On the loopback address (offline mode) nothing goes to a device; the program's own queries
    // that could not go (a device's start-up queries with their password probe) are never told to
    // the user as a change of theirs.
    void ownRequestsNotSentAreNotShown()
    {
        startThread("127.0.0.1");
        QVERIFY(ready());
        QSignalSpy shown(coreEvents(), &CoreEvents::signal_showTips);
        QSignalSpy notSent(coreEvents(), &CoreEvents::signal_changeNotSent);
        const uint32_t device = ipStringToU32("192.0.2.10");
        const QList<QPair<QString, uint16_t>> queries = StartupQueries::queries(9991);
        const MyThread::SendCounters before = g_myThread->sendCounters();
        {
            const OwnSends own;
            for (const auto &q : queries) {
                const QByteArray text = q.first.toUtf8();
                QCOMPARE(sendUdp(text.constData(), text.size(), device, q.second), -1);
            }
        }
        const MyThread::SendCounters after = g_myThread->sendCounters();
        QCOMPARE(after.sent, before.sent);
        QCOMPARE(after.failed, before.failed); // never handed to the system
        QVERIFY(shown.isEmpty());
        QVERIFY(notSent.isEmpty());
    }

    void addressOnNoInterfaceEndsAtOnce()
    {
        startThread("203.0.113.7");
        QVERIFY(g_myThread->wait(WaitLimits::generousMs()));
        QCOMPARE(g_boundIp.load(), 0u);
        QVERIFY(g_myThread->stop.load());
        QCOMPARE(g_myThread->unicastPort(), uint16_t(0));
    }

    // Replies are read whole up to 1499 bytes; longer ones are dropped; an empty one counts.
    void datagramSizes()
    {
        // A device at another loopback address (the controller's own is no device's), so that its
        // plain-text replies reach the pages.
        DispatchFixture::announce(QStringLiteral("L1"), QStringLiteral("127.0.0.2"),
                                  QJsonObject{{"chNumRx", "0"}, {"chNumTx", "0"}});
        startThread("127.0.0.1");
        QVERIFY(ready());

        QUdpSocket device;
        QVERIFY(device.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
        const QHostAddress controller(QStringLiteral("127.0.0.1"));
        const quint16 port = g_myThread->unicastPort();
        // Three lines of ours for the device's serial bridge, which answers in plain text.
        for (int i = 0; i < 3; ++i)
            QVERIFY(sendUdp("AT\r\n", 4, ipStringToU32("127.0.0.2"), DevicePorts::kUart) == 4);
        device.writeDatagram(QByteArray(1499, 'a'), controller, port);
        device.writeDatagram(QByteArray(1500, 'b'), controller, port);
        device.writeDatagram(QByteArray(4000, 'c'), controller, port);
        device.writeDatagram(QByteArray(), controller, port);
        device.writeDatagram(QByteArray("end"), controller, port);
        QTRY_COMPARE_WITH_TIMEOUT(m_messages.size(), 3, WaitLimits::generousMs());
        QStringList backs;
        for (const QString &m : qAsConst(m_messages))
            backs << QJsonDocument::fromJson(m.toUtf8()).object().value(QLatin1String("back")).toString();
        QCOMPARE(backs, (QStringList{QString(1499, QLatin1Char('a')), QString(), QStringLiteral("end")}));
        QTest::qWait(50);
        QCOMPARE(m_messages.size(), 3);

        // Requests leave from the same socket, so the device's replies come back to it.
        const char request[] = R"({"ops":"getVersion"})";
        QCOMPARE(sendUdp(request, int(sizeof request - 1), ipStringToU32("127.0.0.2"), device.localPort()),
                 int(sizeof request - 1));
        QTRY_VERIFY_WITH_TIMEOUT(device.hasPendingDatagrams(), WaitLimits::generousMs());
        QHostAddress from;
        quint16 fromPort = 0;
        QByteArray got(100, 0);
        got.resize(int(device.readDatagram(got.data(), got.size(), &from, &fromPort)));
        QCOMPARE(got, QByteArray(request));
        QCOMPARE(fromPort, port);
    }

    // Sends from another thread never touch a socket that is being closed.
    void sendsWhileRestarting()
    {
        QUdpSocket sink;
        QVERIFY(sink.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        const uint16_t sinkPort = sink.localPort();
        std::atomic<bool> done{false};
        std::atomic<int> sent{0};
        std::atomic<int> refused{0};
        std::atomic<int> odd{0};
        std::thread sender([&] {
            const char text[] = "ping";
            while (!done) {
                const int r = sendUdp(text, 4, ipStringToU32("127.0.0.1"), sinkPort);
                if (r == 4)
                    ++sent;
                else if (r == -1)
                    ++refused;
                else
                    ++odd;
            }
        });
        // A busy machine may not give the sender a turn in a short window: until it has sent once,
        // a window stays open until it did (bounded). Stopped after the last window, it is refused.
        const auto waitFor = [](const std::atomic<int> &count, bool whileRunning) {
            QDeadlineTimer deadline(WaitLimits::generousMs());
            while (count.load() == 0 && !deadline.hasExpired() && (!whileRunning || g_myThread->isRunning()))
                QThread::msleep(1);
        };
        for (int i = 0; i < 30; ++i) {
            startThread("127.0.0.1");
            QThread::msleep(3);
            waitFor(sent, true);
            stopThread();
        }
        waitFor(refused, false);
        done = true;
        sender.join();
        QCOMPARE(odd.load(), 0);
        QVERIFY(sent.load() > 0);
        QVERIFY(refused.load() > 0);
    }

    // The window side of the device multicast socket: clock events go on to the clock page with
    // the sender's address, identify requests blink the device, the rest is the library's.
    void handleUdpMcast_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<QString>("message"); // what reaches the pages, empty for nothing
        QTest::addColumn<QString>("blink");   // the device asked to blink, empty for none
        QTest::newRow("clock event")
            << QByteArray(R"({"devId":"D1","event":"masterOffset","state":"3"})")
            << R"({"devId":"D1","event":"masterOffset","ops":"clockEvent","remoteIp":"192.0.2.10","state":"3"})"
            << "";
        QTest::newRow("clock event with its own ops")
            << QByteArray(R"({"event":"adjustFreq","ops":"x","remoteIp":"1.2.3.4"})")
            << R"({"event":"adjustFreq","ops":"clockEvent","remoteIp":"192.0.2.10"})"
            << "";
        QTest::newRow("blink") << QByteArray(R"({"devId":"D7","ops":"devReqGuiBlink"})") << ""
                               << "D7";
        QTest::newRow("event and blink: a clock event only")
            << QByteArray(R"({"devId":"D7","event":"masterOffset","ops":"devReqGuiBlink"})")
            << R"({"devId":"D7","event":"masterOffset","ops":"clockEvent","remoteIp":"192.0.2.10"})"
            << "";
        QTest::newRow("event after a NUL is not read")
            << QByteArray("{\"ops\":\"devReqGuiBlink\",\"devId\":\"D7\"}\0{\"event\":\"x\"}", 51) << ""
            << "D7";
        QTest::newRow("empty event") << QByteArray(R"({"event":"","ops":"updateRoute"})") << ""
                                     << "";
        QTest::newRow("announcement") << QByteArray(R"({"devId":"D1","ops":"iAmTambrel"})") << ""
                                      << "";
        QTest::newRow("not JSON") << QByteArray("event=masterOffset") << ""
                                  << "";
        QTest::newRow("empty") << QByteArray() << ""
                               << "";
    }

    void handleUdpMcast()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QString, message);
        QFETCH(QString, blink);
        QSignalSpy messages(coreEvents(), &CoreEvents::signal_recv_message);
        QSignalSpy blinks(coreEvents(), &CoreEvents::signal_blinkingDev);
        MyThread::handleUdpMcast(datagram.constData(), datagram.size(), ipStringToU32("192.0.2.10"), 9996);
        QCOMPARE(messages.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(messages.first().first().toString(), message);
        QCOMPARE(blinks.size(), blink.isEmpty() ? 0 : 1);
        if (!blink.isEmpty())
            QCOMPARE(blinks.first().first().toString(), blink);
    }

    void tickSignals()
    {
        QSignalSpy refresh(coreEvents(), &CoreEvents::signal_refreshUi);
        QSignalSpy unblink(coreEvents(), &CoreEvents::signal_unBlinkingDev);
        g_uiRefreshTicks = 0;
        g_refreshUiPending = true;
        for (int i = 0; i < 50; ++i)
            MyThread::onTick();
        QCOMPARE(refresh.count(), 0);
        MyThread::onTick(); // the 51st tick checks
        QCOMPARE(refresh.count(), 1);
        QVERIFY(!g_refreshUiPending.load());
        for (int i = 0; i < 51; ++i)
            MyThread::onTick();
        QCOMPARE(refresh.count(), 1); // nothing marked since

        {
            QMutexLocker locker(&g_blinkMapMutex);
            g_blinkMap.insert(QStringLiteral("B1"), 3);
        }
        MyThread::onTick();
        MyThread::onTick();
        QCOMPARE(unblink.count(), 0);
        MyThread::onTick();
        QCOMPARE(unblink.count(), 1);
        QCOMPARE(unblink.first().first().toString(), QStringLiteral("B1"));
        MyThread::onTick();
        QCOMPARE(unblink.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMyThread)
#include "tst_mythread.moc"
