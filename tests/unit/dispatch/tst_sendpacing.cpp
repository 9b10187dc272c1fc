// The unicast socket's send rules: reads to destinations that stopped answering are paced, and
// datagrams the system refuses wait in a bounded backlog in their order.

#include "core/destinationpacing.h"
#include "core/sendbacklog.h"
#include "core/sendnotices.h"
#include "core/unicastsender.h"

#include <QtTest>

#include <algorithm>
#include <deque>
#include <map>
#include <set>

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

// The socket's send buffer as the kernel keeps it: a datagram to a device that answers ARP leaves
// at once; one to an address nobody answers for waits, charged to the buffer, until the address
// is given up (3 s).
struct Kernel
{
    static constexpr int kBuffer = 212992;
    static constexpr int kOverhead = 768; // what the kernel charges beside the payload
    static constexpr int64_t kArpGivesUpMs = 3000;

    static constexpr int64_t kProbeGapMs = 1000; // ARP asks at the start, after 1 s and after 2 s

    int64_t now = 0;
    int used = 0;
    std::set<uint32_t> live;
    std::deque<std::pair<int64_t, int>> waiting; // until when, bytes
    QMap<uint32_t, QList<QByteArray>> arrived;
    // Devices switched on again at a time: the address being resolved then is resolved at the
    // next question, or, with none left, given up with all that waits for it.
    QMap<uint32_t, int64_t> returns;
    struct Resolving
    {
        int64_t sinceMs = 0;
        QList<QByteArray> queued;
    };
    QMap<uint32_t, Resolving> resolving;

    void advance(int64_t to)
    {
        now = to;
        while (!waiting.empty() && waiting.front().first <= now) {
            used -= waiting.front().second;
            waiting.pop_front();
        }
        for (auto it = resolving.begin(); it != resolving.end();) {
            const int64_t back = returns.value(it.key());
            int64_t asked = it->sinceMs;
            while (asked < back && asked < it->sinceMs + kArpGivesUpMs)
                asked += kProbeGapMs;
            const bool resolved = asked < it->sinceMs + kArpGivesUpMs && asked <= now;
            if (!resolved && now < it->sinceMs + kArpGivesUpMs) {
                ++it;
                continue;
            }
            for (const QByteArray &q : qAsConst(it->queued)) {
                used -= q.size() + kOverhead;
                if (resolved)
                    arrived[it.key()] << q;
            }
            if (resolved)
                live.insert(it.key());
            it = resolving.erase(it);
        }
    }
    UnicastSender::Try send(const SendBacklog::Datagram &d)
    {
        const int charge = d.data.size() + kOverhead;
        if (used + charge > kBuffer)
            return UnicastSender::Try::Full;
        if (live.count(d.ip)) {
            arrived[d.ip] << d.data;
        } else if (returns.contains(d.ip)) {
            used += charge;
            Resolving &r = resolving[d.ip];
            if (r.queued.isEmpty())
                r.sinceMs = now;
            r.queued << d.data;
        } else {
            used += charge;
            waiting.emplace_back(now + kArpGivesUpMs, charge);
        }
        return UnicastSender::Try::Sent;
    }
    bool pressed() const { return used > kBuffer / 2; }
};

QByteArray mute(int n)
{
    return QStringLiteral(R"({"id":"%1","ops":"setPhyMuteRx","val":"%2"})").arg(n % 8).arg(n % 2).toUtf8();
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

    // Only the user's own changes are told, each device once until it is heard from again.
    void notSentNotices_data()
    {
        QTest::addColumn<QString>("steps"); // r read, o own, c change, h heard, x the box closed; then the device
        QTest::addColumn<QString>("told");  // the devices told, in order
        QTest::newRow("own probe") << "o1" << "";
        QTest::newRow("read") << "r1" << "";
        QTest::newRow("change") << "c1" << "1";
        QTest::newRow("own probe, then change") << "o1 c1" << "1";
        QTest::newRow("changes to one device") << "c1 c1 c1" << "1";
        QTest::newRow("changes to two devices") << "c1 c2 c1 c2" << "12";
        QTest::newRow("heard in between") << "c1 h1 c1" << "11";
        QTest::newRow("another heard") << "c1 h2 c1" << "1";
        QTest::newRow("box closed in between") << "c1 c1 x0 c1 c1" << "11";
        QTest::newRow("box closed, then a read") << "c1 x0 r1 c2" << "12";
    }

    void notSentNotices()
    {
        QFETCH(QString, steps);
        QFETCH(QString, told);
        SendNotices notices;
        QString named;
        for (const QString &step : steps.split(QLatin1Char(' '))) {
            const uint32_t ip = kLive + uint32_t(step.at(1).digitValue());
            const QChar kind = step.at(0);
            if (kind == QLatin1Char('h'))
                notices.heard(ip);
            else if (kind == QLatin1Char('x'))
                notices.toldClosed();
            else if (notices.notSent(ip, kind == QLatin1Char('r'), kind == QLatin1Char('o')))
                named += QString::number(ip - kLive);
        }
        QCOMPARE(named, told);
    }

    // Whatever was sent to switched-off devices, every change to a device that answers arrives,
    // in order, before the next is made; the user is told of the switched-off devices only, each
    // once.
    void silentDevicesLeaveRoomForLiveOnes_data()
    {
        QTest::addColumn<int>("silent");
        QTest::addColumn<int>("changesEach");
        QTest::addColumn<int>("answerMs"); // how late the live devices answer
        QTest::newRow("20 silent, 20 changes each") << 20 << 20 << 0;
        QTest::newRow("60 silent, 4 changes each") << 60 << 4 << 0;
        QTest::newRow("60 silent, 20 changes each") << 60 << 20 << 0;
        QTest::newRow("60 silent, 100 changes each") << 60 << 100 << 0;
        QTest::newRow("1000 silent, 3 changes each") << 1000 << 3 << 0;
        QTest::newRow("60 silent, 20 changes each, live ones answer in 400 ms") << 60 << 20 << 400;
    }

    void silentDevicesLeaveRoomForLiveOnes()
    {
        QFETCH(int, silent);
        QFETCH(int, changesEach);
        QFETCH(int, answerMs);
        Kernel kernel;
        UnicastSender sender([&](const SendBacklog::Datagram &d) { return kernel.send(d); },
                             [&] { return kernel.pressed(); });
        const uint32_t live[2] = {kLive, kLive + 1};
        kernel.live = {live[0], live[1]};
        const auto change = [&](uint32_t ip, const QByteArray &text, QList<UnicastSender::NotSent> *notSent) {
            SendBacklog::Datagram d;
            d.data = text;
            d.ip = ip;
            d.port = 9991;
            return sender.send(d, kernel.now, notSent);
        };
        // The receive loop: flushes, and hears the live devices' answers answerMs after each
        // datagram reached them.
        QMap<uint32_t, int> answered;
        std::multimap<int64_t, uint32_t> answers;
        const auto loop = [&](int64_t until, QList<UnicastSender::NotSent> *notSent) {
            while (kernel.now < until) {
                kernel.advance(kernel.now + 5);
                sender.flush(kernel.now, notSent);
                for (uint32_t ip : live) {
                    for (; answered[ip] < kernel.arrived.value(ip).size(); ++answered[ip])
                        answers.emplace(kernel.now + answerMs, ip);
                }
                while (!answers.empty() && answers.begin()->first <= kernel.now) {
                    sender.heard(answers.begin()->second, kernel.now);
                    answers.erase(answers.begin());
                }
            }
        };
        // The live devices announced themselves.
        for (uint32_t ip : live)
            sender.heard(ip, kernel.now);
        QSet<uint32_t> told;
        QList<QByteArray> made[2];
        for (int round = 0; round < 2; ++round) {
            QList<UnicastSender::NotSent> notSent;
            for (int k = 0; k < changesEach; ++k) {
                for (int i = 0; i < silent; ++i)
                    change(kSilent + uint32_t(i), mute(k), &notSent);
            }
            for (int n = 0; n < 44; ++n) {
                const uint32_t ip = live[n % 2];
                const int before = kernel.arrived.value(ip).size();
                const int given = notSent.size();
                QVERIFY2(change(ip, mute(n), &notSent),
                         notSent.size() > given ? notSent.last().why : "held back");
                made[n % 2] << mute(n);
                loop(kernel.now + 50, &notSent);
                // A device that answers at once gets each change before the next is made.
                if (answerMs == 0) {
                    QCOMPARE(kernel.arrived.value(ip).size(), before + 1);
                    QCOMPARE(kernel.arrived.value(ip).last(), mute(n));
                }
            }
            loop(kernel.now + 4000, &notSent);
            for (const UnicastSender::NotSent &n : qAsConst(notSent)) {
                QVERIFY2(!kernel.live.count(n.datagram.ip), n.why);
                if (n.tell) {
                    QVERIFY(!told.contains(n.datagram.ip));
                    told.insert(n.datagram.ip);
                }
            }
            // Every change reached its live device, in the order made.
            for (int i = 0; i < 2; ++i)
                QCOMPARE(kernel.arrived.value(live[i]), made[i]);
            QVERIFY(sender.backlog().count() <= SendBacklog::kMaxLaggingDatagrams);
        }
    }

    // A switched-off device comes back while the address is still being resolved for what was
    // sent to it before: the changes made in the first second after it is heard again all reach
    // it, in order, or the user is told.
    void changesRightAfterADeviceComesBack_data()
    {
        QTest::addColumn<int64_t>("backMs"); // after the first datagram sent to it while off
        QTest::newRow("back before the last question") << int64_t(1500);
        QTest::newRow("back after the last question") << int64_t(2200);
        QTest::newRow("back as the address is given up") << int64_t(2900);
    }

    void changesRightAfterADeviceComesBack()
    {
        QFETCH(int64_t, backMs);
        Kernel kernel;
        UnicastSender sender([&](const SendBacklog::Datagram &d) { return kernel.send(d); },
                             [&] { return kernel.pressed(); });
        kernel.now = 10000;
        kernel.returns.insert(kSilent, kernel.now + backMs);
        sender.heard(kSilent, kernel.now, false); // its last announcement before it went off
        QList<UnicastSender::NotSent> notSent;
        const int64_t start = kernel.now;
        const auto loop = [&](int64_t until) {
            while (kernel.now < until) {
                kernel.advance(kernel.now + 5);
                sender.flush(kernel.now, &notSent);
                if (!kernel.arrived.value(kSilent).isEmpty())
                    sender.heard(kSilent, kernel.now, true);
            }
        };
        SendBacklog::Datagram d = datagram(mute(0).constData(), false, 0, kSilent);
        QVERIFY(sender.send(d, kernel.now, &notSent));
        loop(start + backMs);
        sender.heard(kSilent, kernel.now, false); // it announces itself again
        QList<QByteArray> made;
        for (int n = 1; n <= 9; ++n) {
            d.data = QStringLiteral(R"({"id":"%1","ops":"setPhyMuteRx","val":"1"})").arg(n).toUtf8();
            made << d.data;
            QVERIFY(sender.send(d, kernel.now, &notSent));
            loop(kernel.now + 100);
        }
        loop(kernel.now + 8000);
        QList<QByteArray> arrived = kernel.arrived.value(kSilent);
        arrived.removeAll(mute(0)); // sent while it was off: may be lost
        bool told = false;
        for (const UnicastSender::NotSent &n : qAsConst(notSent))
            told = told || n.tell;
        QVERIFY2(arrived == made || told, qPrintable(QStringLiteral("%1 of 9 arrived").arg(arrived.size())));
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
            pacing.heard(kLive, t);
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
        pacing.heard(kSilent, 80000);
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
        pacing.heard(0x0A000000, 60000);
        QCOMPARE(pacing.trackedCount(), DestinationPacing::kMaxTracked - 1);
    }

    // What the socket would not take leaves in its order once it takes it again.
    void backlogKeepsOrderAcrossRefusals()
    {
        SendBacklog backlog;
        for (const char *text : {"a", "b", "c", "d"})
            QVERIFY(backlog.push(datagram(text, false), true) == SendBacklog::Queued::Yes);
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
        QVERIFY(backlog.push(datagram("e", false), true) == SendBacklog::Queued::Yes);
        room = 100;
        QCOMPARE(backlog.flush(10, send, failed), 3);
        QCOMPARE(sent, QStringList({"a", "b", "c", "d", "e"}));
        QVERIFY(backlog.isEmpty());
        QCOMPARE(backlog.bytes(), 0);
    }

    // A destination's queue full: a change takes the place of its oldest read; with only changes
    // queued it is refused (and the caller tells the user); a read is refused.
    void backlogBoundGivesReadsUpFirst()
    {
        SendBacklog backlog;
        QVERIFY(backlog.push(datagram("read0", true), true) == SendBacklog::Queued::Yes);
        for (int n = 1; n < SendBacklog::kMaxPerDestination; ++n)
            QVERIFY(backlog.push(datagram("change", false), true) == SendBacklog::Queued::Yes);
        QVERIFY(backlog.push(datagram("read1", true), true) == SendBacklog::Queued::Refused);
        QStringList givenUp;
        const auto given = [&](const SendBacklog::Datagram &d) { givenUp << QString::fromLatin1(d.data); };
        QVERIFY(backlog.push(datagram("change", false), true, given) == SendBacklog::Queued::Yes);
        QCOMPARE(givenUp, QStringList{"read0"});
        QCOMPARE(backlog.readsDropped(), uint64_t(2));
        QVERIFY(backlog.push(datagram("change", false), true) == SendBacklog::Queued::Refused);
        QCOMPARE(backlog.changesRefused(), uint64_t(1));
        QCOMPARE(backlog.count(), SendBacklog::kMaxPerDestination);

        SendBacklog bytes;
        SendBacklog::Datagram d = datagram("", false);
        d.data = QByteArray(SendBacklog::kMaxBytesPerDestination / 2, 'x');
        QVERIFY(bytes.push(d, true) == SendBacklog::Queued::Yes);
        QVERIFY(bytes.push(d, true) == SendBacklog::Queued::Yes);
        QVERIFY(bytes.push(datagram("x", false), true) == SendBacklog::Queued::Refused);
        d.data = QByteArray(SendBacklog::kMaxBytesPerDestination + 1, 'x');
        QVERIFY(SendBacklog().push(d, true) == SendBacklog::Queued::Refused);
    }

    // What the backlog refuses is counted as the user's change only when it is one: the program's
    // own probe to a device that stopped answering, refused because the share of such devices is
    // full, is no change the user lost.
    void backlogCountsOnlyTheUsersChanges_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("fullOwnQueue"); // else the lagging destinations' share is full
        QTest::newRow("own probe, own queue full") << true << true;
        QTest::newRow("own probe, lagging share full") << true << false;
        QTest::newRow("change, own queue full") << false << true;
        QTest::newRow("change, lagging share full") << false << false;
    }

    void backlogCountsOnlyTheUsersChanges()
    {
        QFETCH(bool, own);
        QFETCH(bool, fullOwnQueue);
        SendBacklog backlog;
        if (fullOwnQueue) {
            for (int n = 0; n < SendBacklog::kMaxPerDestination; ++n)
                QVERIFY(backlog.push(datagram("change", false, 0, kSilent), false) == SendBacklog::Queued::Yes);
        } else {
            for (int n = 0; backlog.count() < SendBacklog::kMaxLaggingDatagrams; ++n)
                QVERIFY(backlog.push(datagram("read", true, 0, kSilent + 1 + uint32_t(n % 50)), false) ==
                        SendBacklog::Queued::Yes);
        }
        SendBacklog::Datagram d = datagram("{\"ops\":\"setPassword\"}", false, 0, kSilent);
        d.own = own;
        QVERIFY(backlog.push(d, false) == SendBacklog::Queued::Refused);
        QCOMPARE(backlog.changesRefused(), uint64_t(own ? 0 : 1));
        QCOMPARE(backlog.ownRefused(), uint64_t(own ? 1 : 0));
        QCOMPARE(backlog.readsDropped(), uint64_t(0));
    }

    // Destinations that do not answer fill their share of the backlog only; one that answers
    // always finds room (taking the place of the longest queue's oldest datagram), and each
    // destination's datagrams leave in order, past another's that must wait.
    void backlogKeepsRoomForAnsweringDestinations()
    {
        SendBacklog backlog;
        int refused = 0;
        for (int n = 0; n < 1000; ++n) {
            if (backlog.push(datagram("silent", false, 0, kSilent + uint32_t(n % 50)), false) ==
                SendBacklog::Queued::Refused)
                ++refused;
        }
        QCOMPARE(backlog.count(), SendBacklog::kMaxLaggingDatagrams);
        QCOMPARE(refused, 1000 - SendBacklog::kMaxLaggingDatagrams);
        int givenUp = 0;
        for (int n = 0; n < 3 * SendBacklog::kMaxPerDestination; ++n) {
            const QByteArray text = QByteArray::number(n);
            QVERIFY(backlog.push(datagram(text.constData(), false, 0, kLive + uint32_t(n % 3)), true,
                                 [&](const SendBacklog::Datagram &d) {
                                     QVERIFY(d.ip >= kSilent);
                                     ++givenUp;
                                 }) == SendBacklog::Queued::Yes);
        }
        QVERIFY(backlog.count() <= SendBacklog::kMaxDatagrams);
        QVERIFY(givenUp > 0);
        for (uint32_t ip : {kLive, kLive + 1, kLive + 2})
            QCOMPARE(backlog.count(ip), SendBacklog::kMaxPerDestination);

        QList<int> sentLive;
        backlog.flush(
            0,
            [&](const SendBacklog::Datagram &d) {
                if (d.ip != kLive)
                    return SendBacklog::Sent::Held;
                sentLive << d.data.toInt();
                return SendBacklog::Sent::Done;
            },
            [](const SendBacklog::Datagram &) { QFAIL("nothing fails here"); });
        QCOMPARE(sentLive.size(), SendBacklog::kMaxPerDestination);
        QVERIFY(std::is_sorted(sentLive.begin(), sentLive.end()));
        QCOMPARE(backlog.count(kLive), 0);
    }

    // A read that waited past its life is dropped when its turn comes; a change waits as long as
    // it takes, and one the system refuses for good is handed back to be reported.
    void backlogAgesReadsAndReportsFailures()
    {
        SendBacklog backlog;
        QVERIFY(backlog.push(datagram("oldRead", true, 0), true) == SendBacklog::Queued::Yes);
        QVERIFY(backlog.push(datagram("oldChange", false, 0), true) == SendBacklog::Queued::Yes);
        QVERIFY(backlog.push(datagram("bad", false, 0), true) == SendBacklog::Queued::Yes);
        QVERIFY(backlog.push(datagram("newRead", true, SendBacklog::kReadLifeMs), true) == SendBacklog::Queued::Yes);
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

    // Changes that wait for the socket are queued by their device: when their turn comes each
    // goes only where its device still is. After a swap, a device's waiting changes reach neither
    // address (the user is told, once per device); what the user makes after it goes to the
    // device's new address.
    void waitingChangesFollowTheirDevice_data()
    {
        QTest::addColumn<QString>("after"); // swap, went, question, moved, stay
        QTest::addColumn<int>("arrivedA");  // of A's 3 waiting changes, how many arrive
        QTest::newRow("the two swap") << "swap" << 0;
        QTest::newRow("A went") << "went" << 0;
        QTest::newRow("A in question") << "question" << 0;
        QTest::newRow("A moved elsewhere") << "moved" << 0;
        QTest::newRow("nothing moved") << "stay" << 3;
    }

    void waitingChangesFollowTheirDevice()
    {
        QFETCH(QString, after);
        QFETCH(int, arrivedA);
        const uint32_t ipA = kLive;
        const uint32_t ipB = kLive + 1;
        const uint32_t elsewhere = kLive + 2;
        const DeviceTarget a{QStringLiteral("A"), DeviceBoard::Own};
        const DeviceTarget b{QStringLiteral("B"), DeviceBoard::Own};
        QHash<DeviceTarget, uint32_t> where{{a, ipA}, {b, ipB}};
        bool full = true;
        QMap<uint32_t, QList<QByteArray>> arrived;
        UnicastSender sender(
            [&](const SendBacklog::Datagram &d) {
                if (full)
                    return UnicastSender::Try::Full;
                arrived[d.ip] << d.data;
                return UnicastSender::Try::Sent;
            },
            [] { return false; },
            [&](const DeviceTarget &t, uint32_t *ip) {
                *ip = where.value(t, 0);
                return true;
            });
        sender.heard(ipA, 0);
        sender.heard(ipB, 0);
        const auto change = [&](const DeviceTarget &t, const QByteArray &text, QList<UnicastSender::NotSent> *n) {
            SendBacklog::Datagram d;
            d.data = text;
            d.target = t;
            d.ip = where.value(t, 0);
            d.port = 9991;
            return sender.send(d, 0, n);
        };
        QList<UnicastSender::NotSent> notSent;
        for (int n = 0; n < 3; ++n) {
            QVERIFY(change(a, "A" + QByteArray::number(n), &notSent));
            QVERIFY(change(b, "B" + QByteArray::number(n), &notSent));
        }
        QVERIFY(notSent.isEmpty());
        QCOMPARE(sender.backlog().count(a), 3);
        QCOMPARE(sender.backlog().count(b), 3);

        if (after == QLatin1String("swap")) {
            where[a] = ipB;
            where[b] = ipA;
        } else if (after == QLatin1String("went") || after == QLatin1String("question")) {
            where[a] = 0;
        } else if (after == QLatin1String("moved")) {
            where[a] = elsewhere;
        }
        full = false;
        sender.flush(10, &notSent);
        // A's new change goes where A is now (behind nothing of A's old ones).
        if (where.value(a))
            QVERIFY(change(a, "A-new", &notSent));

        const auto fromA = [](const QList<QByteArray> &list) {
            return std::count_if(list.begin(), list.end(), [](const QByteArray &x) { return x.startsWith("A"); });
        };
        const auto fromB = [](const QList<QByteArray> &list) {
            return std::count_if(list.begin(), list.end(), [](const QByteArray &x) { return x.startsWith("B"); });
        };
        QCOMPARE(int(fromA(arrived.value(ipA)) - (after == QLatin1String("stay") ? 1 : 0)), arrivedA);
        if (after == QLatin1String("swap")) {
            QCOMPARE(int(fromB(arrived.value(ipA))), 0);
            QCOMPARE(arrived.value(ipB), QList<QByteArray>{"A-new"});
        } else {
            QCOMPARE(arrived.value(ipB), QList<QByteArray>({"B0", "B1", "B2"}));
        }
        if (after == QLatin1String("moved"))
            QCOMPARE(arrived.value(elsewhere), QList<QByteArray>{"A-new"});
        QVERIFY(sender.backlog().isEmpty());
        // Each change given up is the user's and named by its device; the user hears once per device.
        QStringList told;
        int givenUp = 0;
        for (const UnicastSender::NotSent &n : qAsConst(notSent)) {
            ++givenUp;
            QVERIFY(!n.datagram.target.isEmpty());
            QVERIFY(n.why == UnicastSender::kMoved || n.why == UnicastSender::kNoAddress);
            if (n.tell)
                told << n.datagram.target.devId;
        }
        const int lost = after == QLatin1String("swap") ? 6 : after == QLatin1String("stay") ? 0 : 3;
        QCOMPARE(givenUp, lost);
        QCOMPARE(told.size(), after == QLatin1String("swap") ? 2 : lost ? 1 : 0);
    }

    // A device not looked up yet: its datagrams wait in order, past it the others leave.
    void deviceNotLookedUpWaits()
    {
        const DeviceTarget a{QStringLiteral("A"), DeviceBoard::Own};
        bool known = false;
        QList<QByteArray> arrived;
        SendBacklog backlog;
        for (const char *text : {"a0", "a1"}) {
            SendBacklog::Datagram d = datagram(text, false);
            d.target = a;
            QVERIFY(backlog.push(d, true) == SendBacklog::Queued::Yes);
        }
        QVERIFY(backlog.push(datagram("plain", false, 0, kLive + 5), true) == SendBacklog::Queued::Yes);
        QCOMPARE(backlog.targets(), QVector<DeviceTarget>{a});
        const auto flush = [&] {
            return backlog.flush(
                0,
                [&](const SendBacklog::Datagram &d) {
                    if (!d.target.isEmpty() && !known)
                        return SendBacklog::Sent::Held;
                    arrived << d.data;
                    return SendBacklog::Sent::Done;
                },
                [](const SendBacklog::Datagram &) { QFAIL("nothing fails here"); });
        };
        QCOMPARE(flush(), 1);
        QCOMPARE(backlog.count(a), 2);
        known = true;
        QCOMPARE(flush(), 2);
        QCOMPARE(arrived, QList<QByteArray>({"plain", "a0", "a1"}));
    }
};

QTEST_GUILESS_MAIN(TestSendPacing)
#include "tst_sendpacing.moc"
