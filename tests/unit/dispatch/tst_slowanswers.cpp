// Live devices that answer slowly, unevenly, late or twice beside switched-off ones: the unicast
// socket's rules never count them with the switched-off devices, so none of their changes is given
// up, and the user is told only of the devices whose changes were.

#include "core/destinationpacing.h"
#include "core/sendbacklog.h"
#include "core/unicastsender.h"

#include <QtTest>

#include <deque>
#include <map>
#include <random>
#include <set>

namespace {

constexpr uint32_t kLive = 0xC000020A;   // 192.0.2.10
constexpr uint32_t kSilent = 0xC0000264; // 192.0.2.100

// The network as the sender meets it: the socket's send buffer as the kernel keeps it (a datagram
// to a device that answers ARP leaves at once; one to an address nobody answers for waits, charged
// to the buffer, until the address is given up), and live devices whose answers come back after
// the delays their firmware takes.
struct Network
{
    static constexpr int kBuffer = 212992;
    static constexpr int kOverhead = 768; // what the kernel charges beside the payload
    static constexpr int64_t kArpGivesUpMs = 3000;

    int64_t now = 0;
    int used = 0;
    std::set<uint32_t> live;
    std::deque<std::pair<int64_t, int>> waiting; // until when, bytes
    QMap<uint32_t, QList<QByteArray>> changes;   // the changes each live device got, in order
    QMap<uint32_t, int> requests;                // datagrams each live device got
    std::multimap<int64_t, uint32_t> answers;    // when each answer arrives, from whom
    // The delays of the answers (none: lost; two: answered twice) to a device's n-th datagram, a
    // read or a change.
    std::function<QList<int64_t>(uint32_t ip, int n, bool read)> delays;

    UnicastSender::Try send(const SendBacklog::Datagram &d)
    {
        const int charge = d.data.size() + kOverhead;
        if (used + charge > kBuffer)
            return UnicastSender::Try::Full;
        if (!live.count(d.ip)) {
            used += charge;
            waiting.emplace_back(now + kArpGivesUpMs, charge);
            return UnicastSender::Try::Sent;
        }
        if (!d.read)
            changes[d.ip] << d.data;
        for (int64_t ms : delays(d.ip, requests[d.ip]++, d.read))
            answers.emplace(now + ms, d.ip);
        return UnicastSender::Try::Sent;
    }
    bool pressed() const { return used > kBuffer / 2; }
};

QByteArray mute(int n)
{
    return QStringLiteral(R"({"id":"%1","ops":"setPhyMuteRx","val":"%2"})").arg(n % 8).arg(n % 2).toUtf8();
}

} // namespace

class TestSlowAnswers : public QObject
{
    Q_OBJECT

private slots:
    // 60 switched-off devices get 20 changes each, then two live devices 44 changes between them,
    // 50 ms apart, twice. The live devices answer in their own time; every change reaches them, in
    // order, and the user hears only of switched-off devices, each once.
    void slowLiveDevicesKeepTheirChanges_data()
    {
        QTest::addColumn<QString>("answers"); // how the live devices answer
        QTest::newRow("in 100 ms") << "100";
        QTest::newRow("in 400 ms") << "400";
        QTest::newRow("in 100 and 400 ms") << "100/400";
        QTest::newRow("unevenly, 20 to 700 ms") << "uneven";
        QTest::newRow("late, each answer twice") << "twice";
        QTest::newRow("one in three lost, 300 ms") << "lossy";
        // Its levels and tables come at once, a change's answer only once it is carried out.
        QTest::newRow("reads at once, changes in 400 ms") << "slow changes";
    }

    void slowLiveDevicesKeepTheirChanges()
    {
        QFETCH(QString, answers);
        Network net;
        UnicastSender sender([&](const SendBacklog::Datagram &d) { return net.send(d); },
                             [&] { return net.pressed(); });
        const uint32_t live[2] = {kLive, kLive + 1};
        net.live = {live[0], live[1]};
        std::mt19937 random(7);
        net.delays = [&](uint32_t ip, int n, bool read) -> QList<int64_t> {
            if (answers == QLatin1String("slow changes"))
                return {read ? 2 : 400};
            if (answers == QLatin1String("100"))
                return {100};
            if (answers == QLatin1String("400"))
                return {400};
            if (answers == QLatin1String("100/400"))
                return {ip == live[0] ? 100 : 400};
            if (answers == QLatin1String("uneven"))
                return {std::uniform_int_distribution<int64_t>(20, 700)(random)};
            if (answers == QLatin1String("twice"))
                return {450, 1300};
            return n % 3 == 2 ? QList<int64_t>{} : QList<int64_t>{300};
        };
        constexpr int kSilentDevices = 60;
        QList<UnicastSender::NotSent> notSent;
        const auto send = [&](uint32_t ip, const QByteArray &text, bool read) {
            SendBacklog::Datagram d;
            d.data = text;
            d.ip = ip;
            d.port = 9991;
            d.read = read;
            d.own = read;
            sender.send(d, net.now, &notSent);
        };
        // The receive loop: flushes, hears the answers as they come, and polls the live devices
        // twice a second.
        int64_t nextPoll = 0;
        const auto loop = [&](int64_t until) {
            while (net.now < until) {
                net.now += 5;
                while (!net.waiting.empty() && net.waiting.front().first <= net.now) {
                    net.used -= net.waiting.front().second;
                    net.waiting.pop_front();
                }
                sender.flush(net.now, &notSent);
                while (!net.answers.empty() && net.answers.begin()->first <= net.now) {
                    sender.heard(net.answers.begin()->second, net.now);
                    net.answers.erase(net.answers.begin());
                }
                if (net.now >= nextPoll) {
                    nextPoll = net.now + 500;
                    for (uint32_t ip : live)
                        send(ip, R"({"idStart":"0","ops":"getAllRxCh"})", true);
                }
            }
        };
        // Every device announced itself; the live ones have been polled for a while.
        for (uint32_t ip : live)
            sender.heard(ip, net.now);
        for (int i = 0; i < kSilentDevices; ++i)
            sender.heard(kSilent + uint32_t(i), net.now);
        loop(5000);

        QMap<uint32_t, QList<QByteArray>> made;
        QSet<uint32_t> told;
        for (int round = 0; round < 2; ++round) {
            for (int k = 0; k < 20; ++k) {
                for (int i = 0; i < kSilentDevices; ++i)
                    send(kSilent + uint32_t(i), mute(k), false);
            }
            for (int n = 0; n < 44; ++n) {
                const uint32_t ip = live[n % 2];
                made[ip] << mute(n);
                send(ip, mute(n), false);
                loop(net.now + 50);
            }
            loop(net.now + 4000);
            for (const UnicastSender::NotSent &n : qAsConst(notSent)) {
                QVERIFY2(n.datagram.read || !net.live.count(n.datagram.ip),
                         qPrintable(QStringLiteral("round %1: a live device's %2 not sent: %3")
                                        .arg(round + 1)
                                        .arg(QString::fromLatin1(n.datagram.data), QLatin1String(n.why))));
                if (n.tell) {
                    QVERIFY(!told.contains(n.datagram.ip));
                    told.insert(n.datagram.ip);
                }
            }
            notSent.clear();
            for (uint32_t ip : live)
                QCOMPARE(net.changes.value(ip), made.value(ip));
        }
        QVERIFY(!told.isEmpty());
    }

    // A destination answers while it has waited less than twice its longest answer of late
    // (kSlowAnswerMs when none was measured, kLongestAnswerMs at most); a return after a long
    // silence is no answer time, and a fast answer does not shorten a slow one's allowance.
    void answerTimeIsMeasured_data()
    {
        QTest::addColumn<QList<int>>("answers"); // ms each earlier datagram waited until heard
        QTest::addColumn<int>("waitedMs");       // the datagram now unanswered
        QTest::addColumn<bool>("answering");
        QTest::newRow("none measured, 90 ms") << QList<int>{} << 90 << true;
        QTest::newRow("none measured, 100 ms") << QList<int>{} << 100 << false;
        QTest::newRow("400 ms answers, 700 ms") << QList<int>{400} << 700 << true;
        QTest::newRow("400 ms answers, 800 ms") << QList<int>{400} << 800 << false;
        QTest::newRow("a fast one after") << QList<int>{400, 5, 10} << 700 << true;
        QTest::newRow("10 ms answers, 150 ms") << QList<int>{10} << 150 << false;
        QTest::newRow("3 s answers, bounded") << QList<int>{3000} << 4100 << false;
        QTest::newRow("back after a minute") << QList<int>{60000} << 150 << false;
    }

    void answerTimeIsMeasured()
    {
        QFETCH(QList<int>, answers);
        QFETCH(int, waitedMs);
        QFETCH(bool, answering);
        DestinationPacing pacing;
        int64_t now = 1000;
        pacing.heard(kLive, now); // its announcement
        for (int ms : answers) {
            pacing.noteSent(kLive, now);
            now += ms;
            pacing.heard(kLive, now);
            now += 50;
        }
        pacing.noteSent(kLive, now);
        QCOMPARE(pacing.answers(kLive, now + waitedMs), answering);
        QVERIFY(!pacing.answers(kLive, now + DestinationPacing::kLongestAnswerMs));
        // Never silent while it answers; silent once it stopped for long enough.
        QVERIFY(!pacing.isSilent(kLive, now + qMin<int64_t>(waitedMs, pacing.answerAllowanceMs(kLive) - 1)));
        QVERIFY(pacing.isSilent(kLive, now + DestinationPacing::kLongestAnswerMs));
    }
};

QTEST_GUILESS_MAIN(TestSlowAnswers)
#include "tst_slowanswers.moc"
