// The DSP link's worker in its own thread against a server on the loopback address: frames both
// ways, a request while the link is down, unreadable data that ends the connection, and a quiet
// reconnection.

#include "dsp/window/core/devdsptcpsocketthread.h"
#include "dsp/window/core/dspframe.h"
#include "waitlimits.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

namespace {

// The worker in its thread, driven only through queued signals as the DSP window drives it.
class Link : public QObject
{
    Q_OBJECT

public:
    explicit Link(quint16 port)
    {
        worker = new DevDspTcpSocketThread;
        worker->setTarget(QHostAddress(QHostAddress::LocalHost).toIPv4Address(), port);
        connect(&thread, &QThread::started, worker, &DevDspTcpSocketThread::slot_runThread);
        connect(&thread, &QThread::finished, worker, &DevDspTcpSocketThread::slot_quitSocket);
        connect(this, &Link::send, worker, &DevDspTcpSocketThread::slot_sendMsg);
        connect(this, &Link::reconnect, worker, &DevDspTcpSocketThread::reconnection);
        worker->moveToThread(&thread);
    }
    ~Link() override
    {
        thread.quit();
        thread.wait();
    }

    QThread thread;
    DevDspTcpSocketThread *worker = nullptr;

signals:
    void send(QString msg);
    void reconnect(uint32_t ip);
};

QTcpSocket *acceptOne(QTcpServer &server)
{
    if (!server.hasPendingConnections() && !server.waitForNewConnection(WaitLimits::generousMs()))
        return nullptr;
    return server.nextPendingConnection();
}

QByteArray readAtLeast(QTcpSocket *s, int n)
{
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (got.size() < n && t.elapsed() < WaitLimits::generousMs()) {
        if (s->bytesAvailable() || s->waitForReadyRead(100))
            got += s->readAll();
    }
    return got;
}

} // namespace

class TestDspLinkWorker : public QObject
{
    Q_OBJECT

private slots:
    void framesBothWays()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        Link link(server.serverPort());
        QSignalSpy connected(link.worker, &DevDspTcpSocketThread::signal_connected);
        QSignalSpy received(link.worker, &DevDspTcpSocketThread::signal_recvMsg);
        link.thread.start();
        QTcpSocket *peer = acceptOne(server);
        QVERIFY(peer);
        QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 2, WaitLimits::generousMs());
        QCOMPARE(connected.at(0).at(1).toBool(), false);
        QCOMPARE(connected.at(1).at(1).toBool(), true);

        emit link.send(QStringLiteral("abc"));
        emit link.send(QStringLiteral("中"));
        QCOMPARE(readAtLeast(peer, 14), QByteArray("\x03\x00\x00\x00"
                                                   "abc"
                                                   "\x03\x00\x00\x00\xe4\xb8\xad",
                                                   14));

        // Two frames in one write, then a frame whose header is split over two writes.
        peer->write(encodeDspFrame(QStringLiteral("{\"ops\":\"one\"}")) +
                    encodeDspFrame(QStringLiteral("{\"ops\":\"two\"}")));
        peer->flush();
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, WaitLimits::generousMs());
        const QByteArray third = encodeDspFrame(QStringLiteral("{\"ops\":\"三\"}"));
        peer->write(third.left(2));
        peer->flush();
        QTest::qWait(50);
        peer->write(third.mid(2));
        peer->flush();
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 3, WaitLimits::generousMs());
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("{\"ops\":\"one\"}"));
        QCOMPARE(received.at(1).at(0).toString(), QStringLiteral("{\"ops\":\"two\"}"));
        QCOMPARE(received.at(2).at(0).toString(), QStringLiteral("{\"ops\":\"三\"}"));
    }

    // Nothing listens: the request is reported by its "ops", and the state reaches unconnected.
    void reportsWhatItCouldNotSend()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        Link link(port);
        QSignalSpy failed(link.worker, &DevDspTcpSocketThread::signal_sendFailed);
        QSignalSpy state(link.worker, &DevDspTcpSocketThread::signal_stateChanged);
        link.thread.start();
        QTRY_VERIFY_WITH_TIMEOUT(!state.isEmpty(), WaitLimits::generousMs());
        QCOMPARE(state.first().first().toInt(), 0);
        emit link.send(QStringLiteral("{\"devId\":\"D\", \"ops\":\"setConfig\",\"uiTag\":\"dspUiTag\"}"));
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, WaitLimits::generousMs());
        QCOMPARE(failed.first().first().toString(), QStringLiteral("setConfig"));
    }

    void unreadableDropsTheConnection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("length 0") << QByteArray("\x00\x00\x00\x00junk", 8);
        QTest::newRow("length 2^31") << QByteArray("\x00\x00\x00\x80junk", 8);
        QTest::newRow("not UTF-8") << encodeDspFrame(QStringLiteral("{\"ops\":\"x\"}")).replace("x", "\xff");
        // 16 MiB announced, four bytes sent, then nothing.
        QTest::newRow("stalled frame") << QByteArray("\x00\x00\x00\x01{\"op", 8);
    }

    // A bad header, a frame that is not UTF-8 or one that stops half way ends the connection and is
    // reported once; the frame before it still arrives.
    void unreadableDropsTheConnection()
    {
        QFETCH(QByteArray, bytes);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        Link link(server.serverPort());
        link.worker->setStallMs(300);
        QSignalSpy received(link.worker, &DevDspTcpSocketThread::signal_recvMsg);
        QSignalSpy state(link.worker, &DevDspTcpSocketThread::signal_stateChanged);
        QSignalSpy unreadable(link.worker, &DevDspTcpSocketThread::signal_unreadable);
        link.thread.start();
        QTcpSocket *peer = acceptOne(server);
        QVERIFY(peer);
        QTest::qWait(50);
        peer->write(encodeDspFrame(QStringLiteral("ok")) + bytes);
        peer->flush();
        QTRY_COMPARE_WITH_TIMEOUT(state.size(), 1, WaitLimits::generousMs());
        QCOMPARE(state.first().first().toInt(), 0);
        QCOMPARE(unreadable.size(), 1);
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toString(), QStringLiteral("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(peer->state(), QAbstractSocket::UnconnectedState, WaitLimits::generousMs());
    }

    // A frame that keeps coming, however slowly, is not a stall.
    void slowFrameIsNoStall()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        Link link(server.serverPort());
        // Ten times the pause between bytes, so a late turn of this thread is no stall either;
        // the whole frame still takes longer than the limit.
        link.worker->setStallMs(1000);
        QSignalSpy received(link.worker, &DevDspTcpSocketThread::signal_recvMsg);
        QSignalSpy unreadable(link.worker, &DevDspTcpSocketThread::signal_unreadable);
        link.thread.start();
        QTcpSocket *peer = acceptOne(server);
        QVERIFY(peer);
        const QByteArray frame = encodeDspFrame(QStringLiteral("{\"ops\":\"slow\"}"));
        for (const char c : frame) {
            peer->write(&c, 1);
            peer->flush();
            QTest::qWait(100);
        }
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, WaitLimits::generousMs());
        QCOMPARE(unreadable.size(), 0);
    }

    // The window's drop: the state reaches unconnected, so the window's reconnection follows.
    void dropLinkReportsUnconnected()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        Link link(server.serverPort());
        QSignalSpy connected(link.worker, &DevDspTcpSocketThread::signal_connected);
        QSignalSpy state(link.worker, &DevDspTcpSocketThread::signal_stateChanged);
        link.thread.start();
        QVERIFY(acceptOne(server));
        QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 2, WaitLimits::generousMs());
        QMetaObject::invokeMethod(link.worker, "slot_dropLink", Qt::QueuedConnection);
        QTRY_COMPARE_WITH_TIMEOUT(state.size(), 1, WaitLimits::generousMs());
        QCOMPARE(state.first().first().toInt(), 0);
    }

    // The window's reconnection closes quietly and connects again.
    void reconnectsQuietly()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        Link link(server.serverPort());
        QSignalSpy connected(link.worker, &DevDspTcpSocketThread::signal_connected);
        QSignalSpy disconnected(link.worker, &DevDspTcpSocketThread::signal_disconnected);
        QSignalSpy state(link.worker, &DevDspTcpSocketThread::signal_stateChanged);
        link.thread.start();
        QVERIFY(acceptOne(server));
        QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 2, WaitLimits::generousMs());
        emit link.reconnect(QHostAddress(QHostAddress::LocalHost).toIPv4Address());
        QVERIFY(acceptOne(server));
        QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 3, WaitLimits::generousMs());
        QCOMPARE(connected.last().at(1).toBool(), true);
        QCOMPARE(disconnected.size(), 0);
        QCOMPARE(state.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDspLinkWorker)
#include "tst_dsplinkworker.moc"
