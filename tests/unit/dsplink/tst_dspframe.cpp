// The DSP link's frames: the bytes on the wire, a recorded stream cut at random places, and the
// announced lengths that end a connection.

#include "dsp/window/core/dspframe.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

// Messages of one session: short, non-ASCII, a one-byte payload and a configuration-sized one.
QStringList recordedMessages()
{
    QString big = QStringLiteral("{\"config\":{\"nodeArr\":[");
    while (big.size() < 30000)
        big += QStringLiteral("{\"name\":\"输入通道\",\"gainDb\":\"-3.5\"},");
    big += QStringLiteral("{}]},\"ops\":\"getConfig\"}");
    return {QStringLiteral("{\"devId\":\"D1\",\"ops\":\"setConfig\",\"result\":\"succ\"}"),
            QStringLiteral("{\"name\":\"会议室\"}"), QStringLiteral("x"), big,
            QStringLiteral("{\"arr\":[\"35\",\"41\"],\"ops\":\"getCpuUsage\"}")};
}

QByteArray header(qint32 n)
{
    const quint32 v = quint32(n);
    QByteArray h;
    h.append(char(v & 0xff))
        .append(char((v >> 8) & 0xff))
        .append(char((v >> 16) & 0xff))
        .append(char(v >> 24));
    return h;
}

} // namespace

class TestDspFrame : public QObject
{
    Q_OBJECT

private slots:
    void encodes_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QStringLiteral("abc")
                               << QByteArray("\x03\x00\x00\x00"
                                             "abc",
                                             7);
        // The count is of UTF-8 bytes, not characters.
        QTest::newRow("one chinese character")
            << QStringLiteral("中") << QByteArray("\x03\x00\x00\x00\xe4\xb8\xad", 7);
        QTest::newRow("length above 255")
            << QString(300, QLatin1Char('a')) << QByteArray("\x2c\x01\x00\x00", 4) + QByteArray(300, 'a');
    }

    void encodes()
    {
        QFETCH(QString, message);
        QFETCH(QByteArray, bytes);
        QCOMPARE(encodeDspFrame(message), bytes);
    }

    // Whatever the chunking, the same messages come out, each once, after its last byte.
    void readsAnyChunking()
    {
        const QStringList messages = recordedMessages();
        QByteArray stream;
        for (const QString &m : messages)
            stream += encodeDspFrame(m);

        QRandomGenerator random(19);
        for (int run = 0; run < 300; ++run) {
            DspFrameReader reader;
            QStringList got;
            int at = 0;
            // Runs 0 and 1: one byte at a time, everything at once; then random cuts.
            while (at < stream.size()) {
                int size = run == 0   ? 1
                           : run == 1 ? stream.size()
                                      : 1 + int(random.bounded(run % 3 ? 9 : 40000));
                size = qMin(size, stream.size() - at);
                QCOMPARE(reader.feed(stream.mid(at, size), &got), DspFrameReader::Status::Ok);
                at += size;
                // A message is complete only once the stream has reached its end.
                QByteArray used;
                for (const QString &m : got)
                    used += encodeDspFrame(m);
                QVERIFY2(used.size() <= at, qPrintable(QStringLiteral("run %1").arg(run)));
                QCOMPARE(reader.pending(), at - used.size());
            }
            QCOMPARE(got, messages);
            QCOMPARE(reader.pending(), 0);
        }
    }

    void refusesLengths_data()
    {
        QTest::addColumn<qint32>("length");
        QTest::newRow("zero") << qint32(0);
        QTest::newRow("negative") << qint32(-1);
        QTest::newRow("most negative") << qint32(INT32_MIN);
        QTest::newRow("above 16 MB") << qint32(DspFrameReader::kMaxPayload + 1);
    }

    // A bad header after a good frame in the same chunk: the good one is delivered, then the
    // reader reports the length and forgets everything, so a new connection starts clean.
    void refusesLengths()
    {
        QFETCH(qint32, length);
        DspFrameReader reader;
        QStringList got;
        qint32 reported = 12345;
        const QByteArray chunk =
            encodeDspFrame(QStringLiteral("{\"ops\":\"a\"}")) + header(length) + "trailing";
        QCOMPARE(reader.feed(chunk, &got, &reported), DspFrameReader::Status::BadLength);
        QCOMPARE(reported, length);
        QCOMPARE(got, QStringList{QStringLiteral("{\"ops\":\"a\"}")});
        QCOMPARE(reader.pending(), 0);

        got.clear();
        QCOMPARE(reader.feed(encodeDspFrame(QStringLiteral("b")), &got), DspFrameReader::Status::Ok);
        QCOMPARE(got, QStringList{QStringLiteral("b")});
    }

    // A frame that is not UTF-8 is not handed on as if read; the frames before it are.
    void refusesText_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("lone 0xff") << QByteArray("{\"a\":\"\xff\"}");
        QTest::newRow("cut sequence") << QByteArray("{\"a\":\"\xe4\xb8\"}");
        QTest::newRow("ends mid sequence") << QByteArray("{\"a\":1}\xe4");
        QTest::newRow("overlong slash") << QByteArray("{\"a\":\"\xc0\xaf\"}");
    }

    void refusesText()
    {
        QFETCH(QByteArray, payload);
        DspFrameReader reader;
        QStringList got;
        QByteArray bad = header(payload.size()) + payload;
        QCOMPARE(reader.feed(encodeDspFrame(QStringLiteral("中")) + bad, &got), DspFrameReader::Status::BadText);
        QCOMPARE(got, QStringList{QStringLiteral("中")});
        QCOMPARE(reader.pending(), 0);
    }

    // The largest allowed length is waited for, not refused, and nothing is buffered beyond what
    // arrived.
    void waitsForTheLargestFrame()
    {
        DspFrameReader reader;
        QStringList got;
        QCOMPARE(reader.feed(header(DspFrameReader::kMaxPayload) + "abc", &got), DspFrameReader::Status::Ok);
        QVERIFY(got.isEmpty());
        QCOMPARE(reader.pending(), 7);
    }
};

QTEST_GUILESS_MAIN(TestDspFrame)
#include "tst_dspframe.moc"
