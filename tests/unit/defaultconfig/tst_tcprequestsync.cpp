// The one-shot request of the default-configuration editor against a scripted server on loopback
// (in a thread of its own: the exchange blocks the calling thread): the request on the wire, replies
// in chunks, bad lengths, silence and no server; a cancel ending the link's waits.

#include "app/appglobals.h"
#include "dsp/defaultconfig/core/tcprequestsync.h"
#include "dsp/window/core/dspframe.h"
#include "waitlimits.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <memory>

namespace {

QByteArray header(quint32 n)
{
    QByteArray h;
    h.append(char(n & 0xff))
        .append(char((n >> 8) & 0xff))
        .append(char((n >> 16) & 0xff))
        .append(char(n >> 24));
    return h;
}

// Serves one connection: reads one request frame, writes the chunks with a pause before each
// but the first, then waits for the client to leave (or closes at once when asked to).
class ScriptedServer
{
public:
    ScriptedServer(QList<QByteArray> chunks, bool closeAfter)
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        m_port = probe.serverPort();
        probe.close();
        m_thread.reset(QThread::create([this, chunks, closeAfter] { serve(chunks, closeAfter); }));
        m_thread->start();
        QVERIFY(m_ready.tryAcquire(1, WaitLimits::generousMs()));
    }
    ~ScriptedServer() { m_thread->wait(); }

    quint16 port() const { return m_port; }
    // The bytes of the request, once the thread is done.
    QByteArray request()
    {
        m_thread->wait();
        return m_request;
    }

private:
    void serve(const QList<QByteArray> &chunks, bool closeAfter)
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, m_port);
        m_ready.release();
        if (!server.waitForNewConnection(WaitLimits::generousMs()))
            return;
        std::unique_ptr<QTcpSocket> s(server.nextPendingConnection());
        while (s->waitForReadyRead(WaitLimits::generousMs())) {
            m_request += s->readAll();
            const auto *b = reinterpret_cast<const quint8 *>(m_request.constData());
            if (m_request.size() >= 4 &&
                m_request.size() >= 4 + qint64(b[0] | b[1] << 8 | b[2] << 16 | quint32(b[3]) << 24))
                break;
        }
        for (int i = 0; i < chunks.size(); ++i) {
            if (i > 0)
                QThread::msleep(80);
            s->write(chunks.at(i));
            s->waitForBytesWritten(WaitLimits::generousMs());
        }
        if (closeAfter)
            s->disconnectFromHost();
        else
            s->waitForDisconnected(WaitLimits::generousMs());
    }

    quint16 m_port = 0;
    std::unique_ptr<QThread> m_thread;
    QSemaphore m_ready;
    QByteArray m_request;
};

constexpr quint32 kLoopback = 0x7f000001;

} // namespace

class TestTcpRequestSync : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { g_isChinese = true; }

    void exchange_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<bool>("closeAfter");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QString>("expected");

        const QString reply =
            QStringLiteral(R"({"ops":"setFactoryConfig","result":"succ","note":"设置成功"})");
        const QByteArray frame = encodeDspFrame(reply);
        const QByteArray payload = reply.toUtf8();
        const int cut = payload.indexOf("设") + 1; // inside a three-byte character
        const QString timeoutCn = QStringLiteral("等待数据超时 ");
        const QString badLengthCn = QStringLiteral("tcp 读取数据，解析长度错误 ");

        QTest::newRow("one chunk") << QList<QByteArray>{frame} << false << true << reply;
        QTest::newRow("several chunks")
            << QList<QByteArray>{frame.left(10), frame.mid(10, 20), frame.mid(30)} << false << true << reply;
        QTest::newRow("character split between chunks")
            << QList<QByteArray>{header(payload.size()) + payload.left(cut), payload.mid(cut)} << false
            << true << reply;
        // Refused as a length error before; the header is joined now.
        QTest::newRow("changed: first chunk of 2 bytes")
            << QList<QByteArray>{frame.left(2), frame.mid(2)} << false << true << reply;
        // Appended to the reply before, which made it unreadable.
        QTest::newRow("changed: bytes beyond the length")
            << QList<QByteArray>{frame + encodeDspFrame(QStringLiteral("{\"ops\":\"x\"}")) + "junk"} << false
            << true << reply;
        QTest::newRow("length 0") << QList<QByteArray>{header(0) + "{}"} << false << true << badLengthCn;
        QTest::newRow("negative length") << QList<QByteArray>{header(0xffffffffu)} << false << false
                                         << QStringLiteral("tcp read data, parse length error");
        // Waited for before, however long.
        QTest::newRow("changed: length over 16 MB")
            << QList<QByteArray>{header(16 * 1024 * 1024 + 1) + "{"} << false << true << badLengthCn;
        QTest::newRow("silent") << QList<QByteArray>{} << false << true << timeoutCn;
        QTest::newRow("silent, English")
            << QList<QByteArray>{} << false << false << QStringLiteral("Timeout waiting for data");
        QTest::newRow("closed without a reply") << QList<QByteArray>{} << true << true << timeoutCn;
        QTest::newRow("closed mid-reply") << QList<QByteArray>{frame.left(8)} << true << true << timeoutCn;
    }

    void exchange()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(bool, closeAfter);
        QFETCH(bool, chinese);
        QFETCH(QString, expected);

        ScriptedServer server(chunks, closeAfter);
        g_isChinese = chinese;
        const QString msg =
            QStringLiteral(R"({"ops":"setFactoryConfig","sampleRate":"48000","config":{"n":"话筒"}})");
        QCOMPARE(sendTcpRequestSync(msg, kLoopback, server.port()), expected);
        QCOMPARE(server.request(), encodeDspFrame(msg));
    }

    // A job's cancel ends the link's waits: the reply's wait (1000 ms) at the next slice, a new
    // connection at once.
    void cancelEndsTheLinksWaits()
    {
        ScriptedServer server({}, false);
        DspTcpLink link;
        const JobCancel::Ptr cancel = JobCancel::make();
        link.setCancel(cancel);
        QVERIFY(link.open(kLoopback, server.port()));
        std::unique_ptr<QThread> canceller(QThread::create([cancel] {
            QThread::msleep(100);
            cancel->cancel();
        }));
        QElapsedTimer clock;
        clock.start();
        canceller->start();
        QCOMPARE(link.request(QStringLiteral("{}")), QStringLiteral("等待数据超时 "));
        // checked limit: the cancel, not the reply's own 1000 ms wait, ended the request
        QVERIFY2(clock.elapsed() < 900, qPrintable(QString::number(clock.elapsed())));
        canceller->wait();
        link.close();

        QTcpServer listening;
        QVERIFY(listening.listen(QHostAddress::LocalHost));
        DspTcpLink fresh;
        QVERIFY(fresh.open(kLoopback, listening.serverPort()));
        fresh.setCancel(cancel);
        QVERIFY(!fresh.open(kLoopback, listening.serverPort()));
        QVERIFY(!fresh.isOpen());
    }

    void noServer()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        // No translator is installed, so the source text comes back.
        QCOMPARE(sendTcpRequestSync(QStringLiteral("{}"), kLoopback, port),
                 QStringLiteral("连接失败，请关闭设备详情窗口重新打开"));
    }
};

QTEST_GUILESS_MAIN(TestTcpRequestSync)
#include "tst_tcprequestsync.moc"
