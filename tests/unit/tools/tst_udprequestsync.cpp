// The blocking request/answer exchange, on loopback: an answer is taken only from the address
// asked, strangers are ignored until the deadline, address 0 is never sent to.

#include "core/udprequestsync.h"
#include "waitlimits.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

namespace {

const QHostAddress kLocal(QStringLiteral("127.0.0.1"));
const QHostAddress kStranger(QStringLiteral("127.0.0.2"));
constexpr quint32 kLocalU32 = 0x7f000001;

// A device on 127.0.0.1 that answers one request in another thread; before its own answer a
// stranger on 127.0.0.2 may send something to the asker's port.
class Responder
{
public:
    Responder(QByteArray answer, QByteArray strangerText)
    {
        // The sockets live in the responder's thread only.
        thread.reset(QThread::create([this, answer, strangerText] {
            QUdpSocket device;
            QUdpSocket stranger;
            device.bind(kLocal, 0);
            stranger.bind(kStranger, 0);
            port = device.localPort();
            ready.release();
            if (!device.waitForReadyRead(WaitLimits::generousMs()))
                return;
            QHostAddress from;
            quint16 fromPort = 0;
            QByteArray buffer(4096, '\0');
            const qint64 got = device.readDatagram(buffer.data(), buffer.size(), &from, &fromPort);
            received = buffer.left(int(qMax<qint64>(got, 0)));
            if (!strangerText.isEmpty()) {
                stranger.writeDatagram(strangerText, from, fromPort);
                QThread::msleep(50);
            }
            if (!answer.isEmpty())
                device.writeDatagram(answer, from, fromPort);
        }));
        thread->start();
        ready.acquire();
    }
    ~Responder() { thread->wait(); }

    quint16 port = 0;
    QByteArray received;
    QSemaphore ready;
    std::unique_ptr<QThread> thread;
};

} // namespace

class TestUdpRequestSync : public QObject
{
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("stranger");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain answer")
            << QByteArray("{\"ops\":\"x\"}") << QByteArray() << QStringLiteral("{\"ops\":\"x\"}");
        QTest::newRow("stranger first is ignored")
            << QByteArray("mine") << QByteArray("not yours") << QStringLiteral("mine");
        QTest::newRow("text ends at a zero byte")
            << QByteArray("ab\0cd", 5) << QByteArray() << QStringLiteral("ab");
        QTest::newRow("UTF-8 answer")
            << QString::fromUtf8("重启成功").toUtf8() << QByteArray() << QString::fromUtf8("重启成功");
        QTest::newRow("long answer cut at 2047 bytes")
            << QByteArray(3000, 'a') << QByteArray() << QString(2047, QLatin1Char('a'));
    }
    void answers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, stranger);
        QFETCH(QString, expected);
        Responder device(answer, stranger);
        const QString reply = sendUdpRequestSync(QString::fromUtf8("请求"), kLocalU32, device.port, kLocal,
                                                 WaitLimits::generousMs());
        device.thread->wait();
        QCOMPARE(reply, expected);
        QCOMPARE(device.received, QString::fromUtf8("请求").toUtf8());
    }

    // Only a stranger answers: the asker waits to the deadline and reports no answer.
    void strangerOnlyTimesOut()
    {
        Responder device(QByteArray(), QByteArray("not yours"));
        QElapsedTimer clock;
        clock.start();
        const QString reply = sendUdpRequestSync(QStringLiteral("q"), kLocalU32, device.port, kLocal, 400);
        QCOMPARE(reply, QString::fromLatin1(UdpRequestSync::kNoReturn));
        QVERIFY(clock.elapsed() >= 350);
        QVERIFY(UdpRequestSync::isError(reply));
    }

    void silentPortTimesOut()
    {
        QUdpSocket silent;
        QVERIFY(silent.bind(kLocal, 0));
        const QString reply =
            sendUdpRequestSync(QStringLiteral("q"), kLocalU32, silent.localPort(), kLocal, 300);
        QCOMPARE(reply, QString::fromLatin1(UdpRequestSync::kNoReturn));
        QVERIFY(silent.hasPendingDatagrams());
    }

    // An unknown device resolves to address 0: nothing leaves, the caller gets an error text.
    void addressZeroIsRefused()
    {
        QElapsedTimer clock;
        clock.start();
        const QString reply = sendUdpRequestSync(QStringLiteral("q"), 0, 9995, kLocal, 2000);
        QCOMPARE(reply, QString::fromLatin1(UdpRequestSync::kSendFail));
        QVERIFY(clock.elapsed() < 500); // checked limit: refused at once, not after the 2000 ms wait
    }

    void unusableLocalAddressFails()
    {
        const QString reply = sendUdpRequestSync(QStringLiteral("q"), kLocalU32, 9,
                                                 QHostAddress(QStringLiteral("192.0.2.250")), 300);
        QCOMPARE(reply, QString::fromLatin1(UdpRequestSync::kSendFail));
    }
};

QTEST_GUILESS_MAIN(TestUdpRequestSync)
#include "tst_udprequestsync.moc"
