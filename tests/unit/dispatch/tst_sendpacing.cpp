// The unicast socket's send rules: reads to destinations that stopped answering are paced, and
// datagrams the system refuses wait in a bounded backlog in their order.

#include "core/destinationpacing.h"
#include "core/sendbacklog.h"

#include <QtTest>

namespace {

constexpr uint32_t kLive = 0xC000020A;   // 192.0.2.10
constexpr uint32_t kSilent = 0xC0000264; // 192.0.2.100

SendBacklog::Datagram datagram(const char *text, bool read, int64_t queuedMs = 0, uint32_t ip = kLive)
{
    SendBacklog::Datagram d;
    d.data = QByteArray(text);
    d.ip = ip;
    d.port = 9995;
    d.read = read;
    d.queuedMs = queuedMs;
    return d;
}

} // namespace

class TestSendPacing : public QObject
{
    Q_OBJECT

private slots:
    void isRead_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("read");
        QTest::newRow("poll") << QByteArray(R"({"idStart":"0","ops":"getAllRxCh"})") << true;
        QTest::newRow("change") << QByteArray(R"({"id":"0","ops":"setPhyMuteRx","val":"1"})") << false;
        QTest::newRow("nested read") << QByteArray(R"({"devId":"A","ops":"getConfig","x":{"y":1}})") << true;
        QTest::newRow("read named inside a change")
            << QByteArray(R"({"cfg":{"ops":"getAllRxCh"},"ops":"setCfg"})") << false;
        QTest::newRow("no ops") << QByteArray(R"({"get":"x"})") << false;
        QTest::newRow("not JSON") << QByteArray("SSr1 getx") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void isRead()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, read);
        QCOMPARE(DestinationPacing::isRead(text.constData(), text.size()), read);
    }

    // A device that keeps answering is read as often as asked; one that stopped is read once per
    // gap, the gap doubling up to its bound, and at once again when it is heard.
    void silentDestinationIsReadLessOften()
    {
        DestinationPacing pacing;
        using V = DestinationPacing::Verdict;
        for (int64_t t = 0; t < 5000; t += 20) {
            pacing.noteSent(kLive, t);
            QVERIFY(pacing.admitRead(kLive, t, false) == V::Send);
            pacing.heard(kLive);
        }

        pacing.noteSent(kSilent, 0);
        for (int64_t t = 0; t < DestinationPacing::kSilentAfterMs; t += 20)
            QVERIFY(pacing.admitRead(kSilent, t, false) == V::Send);
        QVERIFY(pacing.isSilent(kSilent, DestinationPacing::kSilentAfterMs));
        QList<int64_t> sentAt;
        for (int64_t t = DestinationPacing::kSilentAfterMs; t < 80000; t += 20) {
            if (pacing.admitRead(kSilent, t, false) == V::Send)
                sentAt << t;
        }
        QCOMPARE(sentAt.mid(0, 6), QList<int64_t>({1000, 2000, 4000, 8000, 16000, 32000}));
        for (int i = 5; i < sentAt.size(); ++i)
            QCOMPARE(sentAt.at(i) - sentAt.at(i - 1), DestinationPacing::kLongestGapMs);
        QVERIFY(pacing.heldTotal() > 3000);

        // An announcement or a reply from it: asked at once, and paced from the start if it
        // falls silent again.
        pacing.heard(kSilent);
        QVERIFY(!pacing.isSilent(kSilent, 80000));
        QVERIFY(pacing.admitRead(kSilent, 80000, false) == V::Send);
        pacing.noteSent(kSilent, 80000);
        QVERIFY(pacing.admitRead(kSilent, 80000 + DestinationPacing::kSilentAfterMs, false) == V::Send);
        QVERIFY(pacing.admitRead(kSilent, 80000 + DestinationPacing::kSilentAfterMs + 500, false) == V::Hold);
    }

    // While the socket's buffer is half full, reads wait for destinations slower than a device
    // answers; those that just got a request and the untracked ones still go.
    void pressedBufferHoldsSlowDestinations_data()
    {
        QTest::addColumn<int64_t>("unansweredMs"); // -1: nothing waits for an answer
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("sent");
        QTest::newRow("answered, pressed") << int64_t(-1) << true << true;
        QTest::newRow("just asked, pressed") << int64_t(40) << true << true;
        QTest::newRow("slow, pressed") << DestinationPacing::kSlowAnswerMs << true << false;
        QTest::newRow("slow") << DestinationPacing::kSlowAnswerMs << false << true;
        QTest::newRow("silent, gap over, pressed") << int64_t(5000) << true << false;
        QTest::newRow("silent, gap over") << int64_t(5000) << false << true;
    }

    void pressedBufferHoldsSlowDestinations()
    {
        QFETCH(int64_t, unansweredMs);
        QFETCH(bool, pressed);
        QFETCH(bool, sent);
        DestinationPacing pacing;
        const int64_t now = 100000;
        if (unansweredMs >= 0)
            pacing.noteSent(kSilent, now - unansweredMs);
        QCOMPARE(pacing.admitRead(kSilent, now, pressed) == DestinationPacing::Verdict::Send, sent);
    }

    void trackedDestinationsAreBounded()
    {
        DestinationPacing pacing;
        for (uint32_t n = 0; n < uint32_t(DestinationPacing::kMaxTracked) + 100; ++n)
            pacing.noteSent(0x0A000000 + n, 0);
        QCOMPARE(pacing.trackedCount(), DestinationPacing::kMaxTracked);
        const uint32_t untracked = 0x0A000000 + uint32_t(DestinationPacing::kMaxTracked) + 50;
        QVERIFY(!pacing.waitsForAnswer(untracked));
        QVERIFY(pacing.admitRead(untracked, 60000, true) == DestinationPacing::Verdict::Send);
        pacing.heard(0x0A000000);
        QCOMPARE(pacing.trackedCount(), DestinationPacing::kMaxTracked - 1);
    }

    // What the socket would not take leaves in its order once it takes it again.
    void backlogKeepsOrderAcrossRefusals()
    {
        SendBacklog backlog;
        for (const char *text : {"a", "b", "c", "d"})
            QVERIFY(backlog.push(datagram(text, false)) == SendBacklog::Queued::Yes);
        QStringList sent;
        int room = 2;
        const auto send = [&](const SendBacklog::Datagram &d) {
            if (room == 0)
                return SendBacklog::Sent::Again;
            --room;
            sent << QString::fromLatin1(d.data);
            return SendBacklog::Sent::Done;
        };
        const auto failed = [](const SendBacklog::Datagram &) { QFAIL("nothing fails here"); };
        QCOMPARE(backlog.flush(0, send, failed), 2);
        QCOMPARE(backlog.count(), 2);
        QVERIFY(backlog.push(datagram("e", false)) == SendBacklog::Queued::Yes);
        room = 100;
        QCOMPARE(backlog.flush(10, send, failed), 3);
        QCOMPARE(sent, QStringList({"a", "b", "c", "d", "e"}));
        QVERIFY(backlog.isEmpty());
        QCOMPARE(backlog.bytes(), 0);
    }

    // Full: a change takes the place of the oldest read; with only changes queued it is refused
    // (and the caller tells the user); a read is refused.
    void backlogBoundGivesReadsUpFirst()
    {
        SendBacklog backlog;
        QVERIFY(backlog.push(datagram("read0", true)) == SendBacklog::Queued::Yes);
        for (int n = 1; n < SendBacklog::kMaxDatagrams; ++n)
            QVERIFY(backlog.push(datagram("change", false)) == SendBacklog::Queued::Yes);
        QVERIFY(backlog.push(datagram("read1", true)) == SendBacklog::Queued::Refused);
        QVERIFY(backlog.push(datagram("change", false)) == SendBacklog::Queued::Yes);
        QCOMPARE(backlog.readsDropped(), uint64_t(2));
        QVERIFY(backlog.push(datagram("change", false)) == SendBacklog::Queued::Refused);
        QCOMPARE(backlog.changesRefused(), uint64_t(1));
        QCOMPARE(backlog.count(), SendBacklog::kMaxDatagrams);

        SendBacklog bytes;
        const QByteArray big(SendBacklog::kMaxBytes / 2, 'x');
        SendBacklog::Datagram d = datagram("", false);
        d.data = big;
        QVERIFY(bytes.push(d) == SendBacklog::Queued::Yes);
        QVERIFY(bytes.push(d) == SendBacklog::Queued::Yes);
        QVERIFY(bytes.push(datagram("x", false)) == SendBacklog::Queued::Refused);
        d.data = QByteArray(SendBacklog::kMaxBytes + 1, 'x');
        QVERIFY(SendBacklog().push(d) == SendBacklog::Queued::Refused);
    }

    // A read that waited past its life is dropped when its turn comes; a change waits as long as
    // it takes, and one the system refuses for good is handed back to be reported.
    void backlogAgesReadsAndReportsFailures()
    {
        SendBacklog backlog;
        QVERIFY(backlog.push(datagram("oldRead", true, 0)) == SendBacklog::Queued::Yes);
        QVERIFY(backlog.push(datagram("oldChange", false, 0)) == SendBacklog::Queued::Yes);
        QVERIFY(backlog.push(datagram("bad", false, 0)) == SendBacklog::Queued::Yes);
        QVERIFY(backlog.push(datagram("newRead", true, SendBacklog::kReadLifeMs)) == SendBacklog::Queued::Yes);
        QStringList sent;
        QStringList failed;
        const int n = backlog.flush(
            SendBacklog::kReadLifeMs + 1,
            [&](const SendBacklog::Datagram &d) {
                if (d.data == "bad")
                    return SendBacklog::Sent::Failed;
                sent << QString::fromLatin1(d.data);
                return SendBacklog::Sent::Done;
            },
            [&](const SendBacklog::Datagram &d) { failed << QString::fromLatin1(d.data); });
        QCOMPARE(n, 2);
        QCOMPARE(sent, QStringList({"oldChange", "newRead"}));
        QCOMPARE(failed, QStringList({"bad"}));
        QCOMPARE(backlog.readsDropped(), uint64_t(1));
        QVERIFY(backlog.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSendPacing)
#include "tst_sendpacing.moc"
