// Route table polling of the device-manager library: requests, pages, completion events,
// re-polling, and what bad replies may and may not change.

#include "libfixture.h"

#include <QJsonArray>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

const char *const kOps[LibTableCount] = {"getAllRxCh",          "getAllRtpCh",        "getAllUcastRx",
                                         "getAllUcastTx",       "getAllMcastRx",      "getAllMcastTx",
                                         "getAllActiveUcastId", "getAllActiveMcastId"};

struct Counts
{
    int ch, ucastRx, ucastTx, mcastRx, mcastTx;
};

} // namespace

Q_DECLARE_METATYPE(Counts)

namespace {

// A device's route tables, made up from the id and a version, served in pages.
class FakeRoutes
{
public:
    FakeRoutes(const QString &devId, const char *address, Counts counts, int page)
        : devId(devId)
        , address(QString::fromLatin1(address))
        , counts(counts)
        , page(page)
    {}

    int countOf(int table) const
    {
        const int c[LibTableCount] = {counts.ch,      counts.ch,      counts.ucastRx, counts.ucastTx,
                                      counts.mcastRx, counts.mcastTx, counts.ucastRx, counts.mcastRx};
        return c[table];
    }
    int announce(const QJsonObject &extra = QJsonObject()) const
    {
        QJsonObject o{{"chNumRx", QString::number(counts.ch)},
                      {"ucastNumRx", QString::number(counts.ucastRx)},
                      {"ucastNumTx", QString::number(counts.ucastTx)},
                      {"mcastNumRx", QString::number(counts.mcastRx)},
                      {"mcastNumTx", QString::number(counts.mcastTx)}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            o.insert(it.key(), it.value());
        return ::announce(devId, address, o);
    }
    uint32_t ipNumber() const { return ipStringToU32(qPrintable(address)); }

    int rtpChOf(int id) const { return id % 5 == 4 ? -1 : (id * 3 + version) % 7; }
    QString srcDevOf(int id) const
    {
        return id % 3 == 0 ? QString() : QStringLiteral("SRC%1-v%2").arg(id % 3).arg(version);
    }
    s_sdp sdpOf(int id, bool mcast) const
    {
        return s_sdp{ipStringToU32("192.0.2.100") + uint32_t(id),
                     (mcast ? ipStringToU32("239.1.0.0") : ipStringToU32("192.0.2.10")) + uint32_t(id),
                     uint16_t(5004 + id + version),
                     uint8_t(1 + id % 8),
                     3,
                     uint32_t(id * 10)};
    }
    bool activeOf(int id) const { return (id + version) % 2 == 0; }
    int chOf(int id, int k) const { return k < 1 + id % 8 ? id * 8 + k + version : -1; }

    QJsonObject element(int table, int id) const
    {
        const QString sid = QString::number(id);
        QJsonArray chs;
        for (int k = 0; k < 1 + id % 8; ++k)
            chs.append(QString::number(chOf(id, k)));
        switch (table) {
        case LibRxCh:
            return {{"id", sid}, {"rtpChId", QString::number(rtpChOf(id))}};
        case LibRtpCh:
            return {{"id", sid},
                    {"srcChId", QString::number(srcDevOf(id).isEmpty() ? -1 : id + 100)},
                    {"srcDevId", srcDevOf(id)}};
        case LibUcastRx:
        case LibMcastRx:
            return {{"active", activeOf(id) ? "1" : "0"},
                    {"id", sid},
                    {"rtpChIdArr", chs},
                    {"sdp", sdpToJson(sdpOf(id, table == LibMcastRx))}};
        default:
            return {{"id", sid},
                    {"name", QStringLiteral("tx%1-v%2").arg(id).arg(version)},
                    {"sdp", sdpToJson(sdpOf(id, table == LibMcastTx))},
                    {"srcChIdArr", chs}};
        }
    }

    QJsonObject answer(int table, int idStart) const
    {
        const int idNext = std::min(idStart + page, countOf(table));
        QJsonArray arr;
        for (int id = idStart; id < idNext; ++id) {
            if (table == LibActiveUcast || table == LibActiveMcast) {
                if (activeOf(id))
                    arr.append(QString::number(id));
            } else {
                arr.append(element(table, id));
            }
        }
        return {{"arr", arr},
                {"idNext", QString::number(idNext)},
                {"idStart", QString::number(idStart)},
                {"ops", kOps[table]},
                {"result", "succ"}};
    }

    // Answers every request sent to this device; returns how many it answered.
    int answerAll(const QList<SentDatagram> &sent) const
    {
        int n = 0;
        for (const SentDatagram &d : sent) {
            if (d.ip != ipNumber())
                continue;
            const QJsonObject o = QJsonDocument::fromJson(d.text).object();
            for (int t = 0; t < LibTableCount; ++t) {
                if (o.value("ops").toString() == QLatin1String(kOps[t])) {
                    reply(answer(t, o.value("idStart").toString().toInt()), ipNumber());
                    ++n;
                }
            }
        }
        return n;
    }

    // Every entry below the counts as this device would serve it.
    bool tablesMatch(const s_lib_dev *d, QString *why) const
    {
        for (int id = 0; id < counts.ch; ++id) {
            if (d->rxChMap[id] != rtpChOf(id) ||
                QString::fromUtf8(d->rtpChTable[id].srcDevId) != srcDevOf(id) ||
                d->rtpChTable[id].srcChId != (srcDevOf(id).isEmpty() ? -1 : id + 100)) {
                *why = QStringLiteral("channel %1").arg(id);
                return false;
            }
        }
        for (int mcast = 0; mcast < 2; ++mcast) {
            for (int id = 0; id < (mcast ? counts.mcastRx : counts.ucastRx); ++id) {
                const s_lib_rx_stream &s = mcast ? d->mcastRxTable[id] : d->ucastRxTable[id];
                const s_sdp want = sdpOf(id, mcast);
                bool ok = std::memcmp(&s.sdp, &want, sizeof want) == 0 && s.active == activeOf(id);
                for (int k = 0; k < 8; ++k)
                    ok = ok && s.rtpChIdArr[k] == chOf(id, k);
                if (!ok) {
                    *why = QStringLiteral("rx stream %1 (mcast %2)").arg(id).arg(mcast);
                    return false;
                }
            }
            for (int id = 0; id < (mcast ? counts.mcastTx : counts.ucastTx); ++id) {
                const s_lib_tx_stream &s = mcast ? d->mcastTxTable[id] : d->ucastTxTable[id];
                const s_sdp want = sdpOf(id, mcast);
                bool ok = std::memcmp(&s.sdp, &want, sizeof want) == 0 &&
                          QString::fromUtf8(s.name) == QStringLiteral("tx%1-v%2").arg(id).arg(version);
                for (int k = 0; k < 8; ++k)
                    ok = ok && s.srcChIdArr[k] == chOf(id, k);
                if (!ok) {
                    *why = QStringLiteral("tx stream %1 (mcast %2)").arg(id).arg(mcast);
                    return false;
                }
            }
        }
        return true;
    }

    QString devId;
    QString address;
    Counts counts;
    int page;
    int version = 0;
};

// A device that answers each request delayMs after it came, from its tables as they were then
// (made when the request came). Answers may be spread (every third a little earlier, every
// third a little later: out of order), doubled, or lost. With a range, each answer's delay is
// drawn from it (seeded); from switchAtMs on another range holds (a device turning slow or fast).
class LateDevice
{
public:
    LateDevice(FakeRoutes &fake, int delayMs, int spreadMs, bool twice, int loseEvery)
        : fake(fake)
        , delayMs(delayMs)
        , spreadMs(spreadMs)
        , twice(twice)
        , loseEvery(loseEvery)
        , loMs(delayMs)
        , hiMs(delayMs)
    {}

    void setRange(int lo, int hi, unsigned seed)
    {
        loMs = lo;
        hiMs = hi;
        random.seed(seed);
    }
    void switchTo(int lo, int hi, qint64 atMs)
    {
        afterLoMs = lo;
        afterHiMs = hi;
        switchAtMs = atMs;
    }
    int delayAt(qint64 nowMs)
    {
        const bool after = switchAtMs >= 0 && nowMs >= switchAtMs;
        const int lo = after ? afterLoMs : loMs;
        const int hi = after ? afterHiMs : hiMs;
        const int ms = lo == hi ? lo + (made % 3 - 1) * spreadMs : lo + int(random() % unsigned(hi - lo + 1));
        longestMs = std::max(longestMs, ms);
        return ms;
    }

    // Takes the requests of a tick made at nowMs (the test's own clock).
    void take(const QList<SentDatagram> &sent, qint64 nowMs)
    {
        for (const SentDatagram &d : sent) {
            if (d.ip != fake.ipNumber())
                continue;
            ++requests;
            const QJsonObject o = QJsonDocument::fromJson(d.text).object();
            for (int t = 0; t < LibTableCount; ++t) {
                if (o.value("ops").toString() != QLatin1String(kOps[t]))
                    continue;
                ++made;
                if (loseEvery > 0 && made % loseEvery == 0)
                    break;
                const qint64 due = nowMs + delayAt(nowMs);
                const QJsonObject answer = fake.answer(t, o.value("idStart").toString().toInt());
                // After every answer due at the same time, so that those leave in request order.
                for (int copy = 0; copy < (twice ? 2 : 1); ++copy) {
                    const auto at =
                        std::upper_bound(queue.begin(), queue.end(), due,
                                         [](qint64 ms, const Pending &p) { return ms < p.dueMs; });
                    queue.insert(at, Pending{due, answer});
                }
            }
        }
    }
    // Hands the library every answer due by nowMs.
    void deliver(qint64 nowMs)
    {
        while (!queue.isEmpty() && queue.first().dueMs <= nowMs)
            reply(queue.takeFirst().answer, fake.ipNumber());
    }

    struct Pending
    {
        qint64 dueMs;
        QJsonObject answer;
    };
    FakeRoutes &fake;
    int delayMs;
    int spreadMs;
    bool twice;
    int loseEvery;
    int made = 0;
    int requests = 0;
    QList<Pending> queue;
    int loMs, hiMs;
    int afterLoMs = 0, afterHiMs = 0;
    qint64 switchAtMs = -1;
    int longestMs = 0; // the longest delay the device has answered with
    std::mt19937 random;
};

} // namespace

class TestRoutePoll : public QObject
{
    Q_OBJECT

private:
    LibRecorder m_rec;

    // Ticks and answers until no request goes out; returns the ticks that sent something.
    int pollToEnd(const FakeRoutes &fake)
    {
        int ticks = 0;
        for (; ticks < 10000; ++ticks) {
            m_rec.sent.clear();
            userCallLib_tick(20);
            if (m_rec.sent.isEmpty())
                break;
            fake.answerAll(m_rec.sent);
        }
        return ticks;
    }
    // One tick of the library's clock against a late device, which announces itself every second.
    void lateStep(LateDevice &device, qint64 &nowMs)
    {
        m_rec.sent.clear();
        userCallLib_tick(20);
        nowMs += 20;
        if (nowMs % 1000 == 0)
            device.fake.announce();
        device.take(m_rec.sent, nowMs);
        device.deliver(nowMs);
    }
    QStringList routeEvents() const
    {
        QStringList tags;
        for (const QString &t : m_rec.eventTags()) {
            if (t.startsWith("updateRoute") || t.startsWith("updateActive"))
                tags.append(t);
        }
        return tags;
    }

private slots:
    void init()
    {
        emptyLibrary();
        m_rec.clear();
    }

    void firstTickAsksForTheAnnouncedTables()
    {
        FakeRoutes fake("T1", "192.0.2.10", {8, 1, 0, 0, 0}, 100);
        fake.announce();
        userCallLib_tick(20);
        QCOMPARE(m_rec.sentTexts(), QStringList({R"({"idStart":"0","ops":"getAllRxCh"})",
                                                 R"({"idStart":"0","ops":"getAllRtpCh"})",
                                                 R"({"idStart":"0","ops":"getAllUcastRx"})",
                                                 R"({"idStart":"0","ops":"getAllActiveUcastId"})"}));
        for (const SentDatagram &d : m_rec.sent) {
            QCOMPARE(d.ip, fake.ipNumber());
            QCOMPARE(int(d.port), 9991);
        }
        QCOMPARE(reply(fake.answer(LibRxCh, 0), fake.ipNumber()), 1);
        m_rec.clear();
        userCallLib_tick(20);
        QCOMPARE(m_rec.sent.size(), 3);
        QVERIFY(!m_rec.sentTexts().join(' ').contains("getAllRxCh"));
        // Again every tick until answered.
        m_rec.clear();
        userCallLib_tick(20);
        QCOMPARE(m_rec.sent.size(), 3);
    }

    void pollsToCompletion_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<Counts>("counts");
        QTest::addColumn<QStringList>("events");
        const QStringList route{"updateRoute:P"};
        const QStringList active{"updateActive:P"};
        QTest::newRow("one entry a page") << 1 << Counts{8, 1, 1, 1, 1} << route;
        QTest::newRow("active list last") << 3 << Counts{2, 7, 0, 0, 0} << active;
        QTest::newRow("all in one page") << 100 << Counts{64, 8, 8, 8, 8} << active;
        QTest::newRow("channels last") << 5 << Counts{20, 0, 12, 0, 0} << route;
        QTest::newRow("large tables") << 64 << Counts{512, 40, 40, 300, 300} << route;
        QTest::newRow("nothing announced") << 16 << Counts{0, 0, 0, 0, 0} << QStringList();
    }

    void pollsToCompletion()
    {
        QFETCH(int, page);
        QFETCH(Counts, counts);
        FakeRoutes fake("P", "192.0.2.10", counts, page);
        fake.announce();
        pollToEnd(fake);
        const s_lib_dev *d = userCallLib_getDevById("P");
        QVERIFY(isRouteComplete(d));
        QString why;
        QVERIFY2(fake.tablesMatch(d, &why), qPrintable(why));
        QTEST(routeEvents(), "events");
        // Memory follows the announced counts.
        QCOMPARE(d->validEntries[LibRxCh].load(), counts.ch);
        QCOMPARE(d->validEntries[LibMcastTx].load(), counts.mcastTx);
    }

    void repollAfterUpdateRouteAndUpdateActive()
    {
        FakeRoutes fake("U", "192.0.2.11", {8, 2, 2, 2, 2}, 4);
        fake.announce();
        pollToEnd(fake);
        m_rec.clear();

        // Another reply to a complete device raises the event again.
        reply(fake.answer(LibUcastTx, 0), fake.ipNumber());
        QCOMPARE(routeEvents(), QStringList{"updateRoute:U"});
        // It came ticks after the table was last asked: answers to the reads before the change
        // below may come as late, so let that pass first.
        for (int i = 0; i < 5; ++i)
            userCallLib_tick(20);

        fake.version = 1;
        QCOMPARE(announce(R"({"ops":"updateRoute"})", ip("192.0.2.99")), 0); // nobody there
        QCOMPARE(announce(R"({"ops":"updateRoute"})", fake.ipNumber()), 1);
        m_rec.clear();
        userCallLib_tick(20);
        QCOMPARE(m_rec.sent.size(), 6);
        for (int t = 0; t < 6; ++t)
            QCOMPARE(m_rec.sentTexts().at(t), QStringLiteral(R"({"idStart":"0","ops":"%1"})").arg(kOps[t]));
        fake.answerAll(m_rec.sent);
        pollToEnd(fake);
        QCOMPARE(routeEvents(), QStringList{"updateRoute:U"});

        QCOMPARE(announce(R"({"ops":"updateActive"})", fake.ipNumber()), 1);
        m_rec.clear();
        userCallLib_tick(20);
        QCOMPARE(m_rec.sentTexts(), QStringList({R"({"idStart":"0","ops":"getAllActiveUcastId"})",
                                                 R"({"idStart":"0","ops":"getAllActiveMcastId"})"}));
        fake.answerAll(m_rec.sent);
        QCOMPARE(routeEvents(), QStringList{"updateActive:U"});
        QString why;
        QVERIFY2(fake.tablesMatch(userCallLib_getDevById("U"), &why), qPrintable(why));
    }

    // A complete device is left alone by the poller until something moves its counts: a later
    // announcement with more channels is asked for from where the table stood.
    void completeDeviceIsAskedAgainWhenItsCountGrows()
    {
        FakeRoutes fake("G", "192.0.2.12", {8, 1, 1, 1, 1}, 4);
        fake.announce();
        pollToEnd(fake);
        m_rec.clear();
        userCallLib_tick(20);
        QVERIFY(m_rec.sent.isEmpty());
        fake.announce(); // the same counts again
        userCallLib_tick(20);
        QVERIFY(m_rec.sent.isEmpty());

        fake.counts.ch = 12;
        fake.announce();
        userCallLib_tick(20);
        QCOMPARE(m_rec.sentTexts(), QStringList({R"({"idStart":"8","ops":"getAllRxCh"})",
                                                 R"({"idStart":"8","ops":"getAllRtpCh"})"}));
        fake.answerAll(m_rec.sent);
        pollToEnd(fake);
        m_rec.clear();
        userCallLib_tick(20);
        QVERIFY(m_rec.sent.isEmpty());
        QString why;
        QVERIFY2(fake.tablesMatch(userCallLib_getDevById("G"), &why), qPrintable(why));
    }

    // The device's "updateRoute" comes on another socket than its replies, so a reply it sent
    // before a change may be handled after the event: it must not complete the table with the
    // old data. Lost or doubled replies cost ticks, never the end result. The device here
    // answers the first change's requests only ticks later, so after the second change the read
    // waits that long and a margin before it takes answers again (a lost first answer makes the
    // device look slower).
    void replyFromBeforeAChangeIsNotKept_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("ticksBefore");    // ticks that send requests before the change
        QTest::addColumn<int>("answeredBefore"); // of those, answered before the change
        QTest::addColumn<bool>("lateArrive");    // the others are answered after it, or lost
        QTest::addColumn<int>("quietTicks");     // complete and quiet this long before the change
        QTest::addColumn<bool>("twice");         // every reply after the change comes twice
        QTest::addColumn<int>("maxTicks");       // polling ticks after the change

        QTest::newRow("one request in flight") << 16 << 1 << 0 << true << 0 << false << 1;
        QTest::newRow("three ticks in flight") << 16 << 3 << 0 << true << 0 << false << 4;
        QTest::newRow("one answered before") << 16 << 3 << 1 << true << 0 << false << 4;
        QTest::newRow("several pages") << 2 << 2 << 0 << true << 0 << false << 5;
        QTest::newRow("replies doubled after") << 16 << 2 << 0 << true << 0 << true << 3;
        QTest::newRow("late replies lost") << 16 << 3 << 0 << false << 0 << false << 6;
        QTest::newRow("lost long before") << 16 << 3 << 0 << false << 55 << false << 1;
    }

    void replyFromBeforeAChangeIsNotKept()
    {
        QFETCH(int, page);
        QFETCH(int, ticksBefore);
        QFETCH(int, answeredBefore);
        QFETCH(bool, lateArrive);
        QFETCH(int, quietTicks);
        QFETCH(bool, twice);
        QFETCH(int, maxTicks);
        FakeRoutes fake("Q", "192.0.2.18", {2, 1, 1, 1, 6}, page);
        fake.announce();
        pollToEnd(fake);
        s_lib_dev *d = userCallLib_getDevById("Q");
        QVERIFY(isRouteComplete(d));

        // First change: requests go out, the device answers them with what it holds now.
        fake.version = 1;
        QCOMPARE(announce(R"({"ops":"updateRoute"})", fake.ipNumber()), 1);
        m_rec.clear();
        for (int i = 0; i < ticksBefore; ++i)
            userCallLib_tick(20);
        QVERIFY(!m_rec.sent.isEmpty());
        QList<SentDatagram> early = m_rec.sent;
        const int perTick = early.size() / ticksBefore;
        fake.answerAll(early.mid(0, answeredBefore * perTick));
        early = early.mid(answeredBefore * perTick);
        if (quietTicks > 0) {
            pollToEnd(fake);
            m_rec.clear();
            for (int i = 0; i < quietTicks; ++i)
                userCallLib_tick(20);
            QVERIFY(m_rec.sent.isEmpty());
        }

        // Second change, handled before the answers to the earlier requests.
        fake.version = 2;
        QCOMPARE(announce(R"({"ops":"updateRoute"})", fake.ipNumber()), 1);
        FakeRoutes before = fake;
        before.version = 1;
        if (lateArrive && quietTicks == 0)
            before.answerAll(early);
        m_rec.clear();
        // Ticks that send nothing while answers from before the change may still come are waits.
        int ticks = 0;
        for (int i = 0; i < 100 && !(isRouteComplete(d) && m_rec.sent.isEmpty() && i > 0); ++i) {
            m_rec.sent.clear();
            userCallLib_tick(20);
            if (m_rec.sent.isEmpty())
                continue;
            ++ticks;
            fake.answerAll(m_rec.sent);
            if (twice)
                fake.answerAll(m_rec.sent);
        }
        QVERIFY(isRouteComplete(d));
        QString why;
        QVERIFY2(fake.tablesMatch(d, &why), qPrintable(why));
        QVERIFY(routeEvents().contains("updateRoute:Q"));
        QVERIFY2(ticks <= maxTicks, qPrintable(QString::number(ticks)));
    }

    // A device that answers its reads seconds late: just after the first read, its tables change
    // twice, a second apart. The answers to the requests sent before each change are still on
    // their way and hold the old tables; none of them may complete the read again. Within twice
    // the delay plus 2 s of the last change the tables are the device's, and they stay so. A
    // device that answers at once is asked once per table after a change, as before.
    void lateAnswersFromBeforeARestartDoNotCompleteTheRead_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("spreadMs"); // answers this much earlier or later, out of order
        QTest::addColumn<bool>("twice");
        QTest::addColumn<int>("loseEvery"); // every n-th answer lost (0: none)

        QTest::newRow("at once") << 0 << 0 << false << 0;
        QTest::newRow("one tick") << 20 << 0 << false << 0;
        QTest::newRow("3 s") << 3000 << 0 << false << 0;
        QTest::newRow("8 s") << 8000 << 0 << false << 0;
        QTest::newRow("3 s, out of order") << 3000 << 200 << false << 0;
        QTest::newRow("3 s, twice") << 3000 << 0 << true << 0;
        QTest::newRow("3 s, some lost") << 3000 << 0 << false << 5;
        QTest::newRow("8 s, out of order, twice") << 8000 << 400 << true << 0;
    }

    void lateAnswersFromBeforeARestartDoNotCompleteTheRead()
    {
        QFETCH(int, delayMs);
        QFETCH(int, spreadMs);
        QFETCH(bool, twice);
        QFETCH(int, loseEvery);
        FakeRoutes fake("L", "192.0.2.19", {2, 1, 1, 1, 3}, 16);
        LateDevice device(fake, delayMs, spreadMs, twice, loseEvery);
        fake.announce();
        s_lib_dev *d = userCallLib_getDevById("L");
        qint64 now = 0;
        const auto step = [&] { lateStep(device, now); };
        while (!isRouteComplete(d) && now < 60000)
            step();
        QVERIFY(isRouteComplete(d));

        fake.version = 1;
        QCOMPARE(announce(R"({"ops":"updateRoute"})", fake.ipNumber()), 1);
        const int requestsBefore = device.requests;
        QString why;
        for (int i = 0; i < 50; ++i) {
            step();
            QVERIFY2(!isRouteComplete(d) || fake.tablesMatch(d, &why),
                     qPrintable(QStringLiteral("completed by answers from before the change: ") + why));
        }
        fake.version = 2;
        QCOMPARE(announce(R"({"ops":"updateRoute"})", fake.ipNumber()), 1);
        const qint64 lastChange = now;
        qint64 settled = -1;
        while (now - lastChange < 3 * delayMs + 5000) {
            step();
            if (!isRouteComplete(d))
                continue;
            QVERIFY2(fake.tablesMatch(d, &why),
                     qPrintable(QStringLiteral("%1 ms after the change: %2").arg(now - lastChange).arg(why)));
            if (settled < 0)
                settled = now - lastChange;
        }
        QVERIFY(isRouteComplete(d));
        QVERIFY2(settled >= 0 && settled <= 2 * delayMs + 2000, qPrintable(QString::number(settled)));
        if (delayMs == 0) {
            // One request per route table after each change.
            QCOMPARE(device.requests - requestsBefore, 2 * LIB_ROUTE_TABLES);
        }
    }

    // A device whose every answer comes at a delay of its own, drawn from a range, or that turns
    // slow or fast about the time of the first change (before it, in the middle of the read it
    // starts, or after). Some seeds change the tables 2 s after the first read, before its late
    // answers are in; others after 20 s of quiet. Two changes 1 s apart: within (pages + 1) x the
    // longest delay + 2 s of the last one the library holds the device's tables, and keeps them.
    void unevenAnswersEndInTheDeviceTables_data()
    {
        QTest::addColumn<int>("loMs");
        QTest::addColumn<int>("hiMs");
        QTest::addColumn<int>("afterLoMs"); // from the switch on
        QTest::addColumn<int>("afterHiMs");
        QTest::addColumn<bool>("twice");
        QTest::addColumn<int>("loseEvery");

        QTest::newRow("0.5-6 s") << 500 << 6000 << 500 << 6000 << false << 0;
        QTest::newRow("0.2-8 s") << 200 << 8000 << 200 << 8000 << false << 0;
        QTest::newRow("0.2-8 s, twice, some lost") << 200 << 8000 << 200 << 8000 << true << 7;
        QTest::newRow("0.1 s to 6 s") << 100 << 100 << 6000 << 6000 << false << 0;
        QTest::newRow("6 s to 0.1 s") << 6000 << 6000 << 100 << 100 << false << 0;
        QTest::newRow("0.1 s to 0-15 s") << 100 << 100 << 0 << 15000 << false << 0;
    }

    void unevenAnswersEndInTheDeviceTables()
    {
        QFETCH(int, loMs);
        QFETCH(int, hiMs);
        QFETCH(int, afterLoMs);
        QFETCH(int, afterHiMs);
        QFETCH(bool, twice);
        QFETCH(int, loseEvery);
        // A multicast transmit table of 6 slots read 4 a page: 2 pages.
        constexpr int kPages = 2;
        for (unsigned seed = 1; seed <= 4; ++seed) {
            emptyLibrary();
            FakeRoutes fake("V", "192.0.2.19", {2, 1, 1, 1, 6}, 4);
            LateDevice device(fake, loMs, 0, twice, loseEvery);
            device.setRange(loMs, hiMs, seed);
            fake.announce();
            s_lib_dev *d = userCallLib_getDevById("V");
            qint64 now = 0;
            const auto step = [&] { lateStep(device, now); };
            QString why;
            const QString where = QStringLiteral("seed %1").arg(seed);
            while (!(isRouteComplete(d) && fake.tablesMatch(d, &why)) && now < 60000)
                step();
            QVERIFY2(isRouteComplete(d), qPrintable(where));
            const qint64 firstChange = now + (seed % 2 ? 2000 : 20000);
            // The switch: 1.5 s before the first change, with it, or in the read it starts.
            device.switchTo(afterLoMs, afterHiMs, firstChange + qint64(seed % 3) * 750 - 1500);
            while (now < firstChange)
                step();
            fake.version = 1;
            announce(R"({"ops":"updateRoute"})", fake.ipNumber());
            for (int i = 0; i < 50; ++i)
                step();
            fake.version = 2;
            announce(R"({"ops":"updateRoute"})", fake.ipNumber());
            const qint64 lastChange = now;
            qint64 wrongAt = 0;
            // Until every answer to a request up to the bound is in, and a little more.
            const qint64 slowestMs = std::max(hiMs, afterHiMs);
            const qint64 watchMs = (kPages + 2) * slowestMs + 3000;
            while (now - lastChange < watchMs) {
                step();
                if (!fake.tablesMatch(d, &why))
                    wrongAt = now - lastChange;
            }
            const qint64 boundMs = (kPages + 1) * qint64(device.longestMs) + 2000;
            QVERIFY2(isRouteComplete(d), qPrintable(where));
            QVERIFY2(wrongAt <= boundMs,
                     qPrintable(QStringLiteral("%1: wrong %2 ms after the last change (%3), "
                                               "longest delay %4 ms")
                                    .arg(where)
                                    .arg(wrongAt)
                                    .arg(why)
                                    .arg(device.longestMs)));
        }
    }

    void failReplyStartsAgainFromZero()
    {
        FakeRoutes fake("F", "192.0.2.12", {8, 0, 0, 0, 0}, 2);
        fake.announce();
        for (int i = 0; i < 2; ++i) {
            m_rec.clear();
            userCallLib_tick(20);
            fake.answerAll(m_rec.sent);
        }
        s_lib_dev *d = userCallLib_getDevById("F");
        QCOMPARE(d->fetchedRxCh, 4);
        QCOMPARE(reply({{"ops", "getAllRxCh"}, {"result", "fail"}, {"reason", "busy"}}, fake.ipNumber()), 1);
        QCOMPARE(d->fetchedRxCh, 0);
        QCOMPARE(d->rxChMap[1], fake.rtpChOf(1)); // nothing cleared
        m_rec.clear();
        userCallLib_tick(20);
        QCOMPARE(m_rec.sentTexts().first(), QStringLiteral(R"({"idStart":"0","ops":"getAllRxCh"})"));
        pollToEnd(fake);
        QVERIFY(isRouteComplete(d));
    }

    void pagesThatShrinkATable()
    {
        FakeRoutes fake("S", "192.0.2.13", {16, 0, 0, 0, 0}, 8);
        fake.announce();
        m_rec.clear();
        userCallLib_tick(20);
        fake.answerAll(m_rec.sent);
        s_lib_dev *d = userCallLib_getDevById("S");
        QCOMPARE(d->fetchedRxCh, 8);

        // A page that goes back: nothing is cleared, the next request starts where it says.
        reply({{"ops", "getAllRxCh"}, {"idStart", "8"}, {"idNext", "4"}, {"arr", QJsonArray()}},
              fake.ipNumber());
        QCOMPARE(d->fetchedRxCh, 4);
        QCOMPARE(d->rxChMap[5], fake.rtpChOf(5));
        m_rec.clear();
        userCallLib_tick(20);
        QCOMPARE(m_rec.sentTexts().first(), QStringLiteral(R"({"idStart":"4","ops":"getAllRxCh"})"));
        pollToEnd(fake);
        QVERIFY(isRouteComplete(d));

        // The device now has fewer channels: polled again up to the new count only.
        fake.counts.ch = 4;
        fake.version = 2;
        fake.announce();
        announce(R"({"ops":"updateRoute"})", fake.ipNumber());
        m_rec.clear();
        pollToEnd(fake);
        QVERIFY(isRouteComplete(d));
        QCOMPARE(routeEvents(), QStringList{"updateRoute:S"});
        QString why;
        QVERIFY2(fake.tablesMatch(d, &why), qPrintable(why));
        QCOMPARE(d->validEntries[LibRxCh].load(), 16); // memory keeps the highest count

        // A page past the announced count: stored, and the table is not asked for again.
        m_rec.clear();
        reply({{"ops", "getAllRxCh"},
               {"idStart", "0"},
               {"idNext", "6"},
               {"arr", QJsonArray{QJsonObject{{"id", "5"}, {"rtpChId", "42"}}}}},
              fake.ipNumber());
        QCOMPARE(d->fetchedRxCh, 6);
        QCOMPARE(d->rxChMap[5], 42);
        QCOMPARE(d->rxChMap[0], -1);
        QVERIFY(!isRouteComplete(d));
        QVERIFY(routeEvents().isEmpty());
        userCallLib_tick(20);
        QVERIFY(m_rec.sent.isEmpty());
    }

    void outOfRangeRepliesDropTheExcess_data()
    {
        QTest::addColumn<QJsonObject>("replyObject");
        QTest::addColumn<int>("fetched");
        QTest::addColumn<QList<int>>("rtpChIds"); // rxChMap[0..5] afterwards

        const auto rx = [](const char *id, const char *rtp) {
            return QJsonObject{{"id", id}, {"rtpChId", rtp}};
        };
        const auto page = [](const char *start, const char *next, const QJsonArray &arr) {
            return QJsonObject{{"ops", "getAllRxCh"}, {"idStart", start}, {"idNext", next}, {"arr", arr}};
        };
        QTest::newRow("id 4096") << page("0", "6", {rx("4096", "1"), rx("3", "7")}) << 6
                                 << QList<int>{-1, -1, -1, 7, -1, -1};
        QTest::newRow("id -1") << page("0", "6", {rx("-1", "1"), rx("2", "7")}) << 6
                               << QList<int>{-1, -1, 7, -1, -1, -1};
        QTest::newRow("id not a number")
            << page("0", "6", {rx("x", "1"), rx("1", "7")}) << 6 << QList<int>{-1, 7, -1, -1, -1, -1};
        QTest::newRow("id a JSON number") << page("0", "6", {QJsonObject{{"id", 4}, {"rtpChId", "1"}}}) << 6
                                          << QList<int>{-1, -1, -1, -1, -1, -1};
        QTest::newRow("idStart negative")
            << page("-5", "3", {rx("0", "9")}) << 3 << QList<int>{9, -1, -1, 5, 5, 5};
        QTest::newRow("idNext past the table")
            << page("4094", "5000", {rx("4095", "9")}) << 5000 << QList<int>{5, 5, 5, 5, 5, 5};
    }

    void outOfRangeRepliesDropTheExcess()
    {
        QFETCH(QJsonObject, replyObject);
        FakeRoutes fake("R", "192.0.2.14", {6, 0, 0, 0, 0}, 6);
        fake.announce();
        s_lib_dev *d = userCallLib_getDevById("R");
        for (int c = 0; c < 6; ++c)
            d->rxChMap[c] = 5; // as a previous poll left them
        WarningCatcher warnings;
        for (int i = 0; i < 3; ++i)
            QCOMPARE(reply(replyObject, fake.ipNumber()), 1);
        QTEST(d->fetchedRxCh, "fetched");
        QList<int> ids;
        for (int c = 0; c < 6; ++c)
            ids.append(d->rxChMap[c]);
        QTEST(ids, "rtpChIds");
        QCOMPARE(warnings.lines().size(), 1); // once per device and table, not per reply
        QVERIFY(warnings.lines().first().contains("R: \"getAllRxCh\""));
        if (replyObject.value("idNext").toString() == "5000") {
            QCOMPARE(d->rxChMap[4095], 9);
            QCOMPARE(d->rxChMap[4094], -1);
            QCOMPARE(d->validEntries[LibRxCh].load(), LIB_TABLE_SIZE);
        } else {
            QCOMPARE(d->validEntries[LibRxCh].load(), 6);
        }
    }

    void longChannelArraysAreCut()
    {
        FakeRoutes fake("C", "192.0.2.15", {0, 1, 1, 0, 0}, 4);
        fake.announce();
        FakeRoutes other("C2", "192.0.2.16", {0, 1, 0, 0, 0}, 4);
        other.announce();
        QJsonArray ten;
        for (int k = 0; k < 10; ++k)
            ten.append(QString::number(k));
        const QJsonObject rxReply{
            {"ops", "getAllUcastRx"},
            {"idStart", "0"},
            {"idNext", "1"},
            {"arr", QJsonArray{QJsonObject{{"id", "0"}, {"rtpChIdArr", ten}, {"active", "1"}}}}};
        const QJsonObject txReply{
            {"ops", "getAllUcastTx"},
            {"idStart", "0"},
            {"idNext", "1"},
            {"arr", QJsonArray{QJsonObject{{"id", "0"}, {"srcChIdArr", ten}, {"name", QString(70, 'n')}}}}};
        WarningCatcher warnings;
        reply(rxReply, fake.ipNumber());
        reply(rxReply, fake.ipNumber());
        reply(txReply, fake.ipNumber());
        reply(rxReply, other.ipNumber());
        const s_lib_dev *d = userCallLib_getDevById("C");
        for (int k = 0; k < 8; ++k) {
            QCOMPARE(d->ucastRxTable[0].rtpChIdArr[k], k);
            QCOMPARE(d->ucastTxTable[0].srcChIdArr[k], k);
        }
        QVERIFY(d->ucastRxTable[0].active);
        QCOMPARE(QByteArray(d->ucastTxTable[0].name), QByteArray(63, 'n'));
        QCOMPARE(warnings.lines().size(), 3); // C's rx table, C's tx table, C2's rx table
    }

    void malformedRepliesLeaveTablesConsistent_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("fetched");

        QTest::newRow("not JSON") << QByteArray("getAllUcastRx 0 4") << 0 << 4;
        QTest::newRow("JSON array") << QByteArray(R"([{"ops":"getAllUcastRx"}])") << 0 << 4;
        QTest::newRow("unknown ops") << QByteArray(R"({"ops":"getAllUcastRX","idStart":"0","idNext":"1"})")
                                     << 0 << 4;
        QTest::newRow("arr not an array")
            << QByteArray(R"({"ops":"getAllUcastRx","idStart":"0","idNext":"2","arr":"x"})") << 1 << 2;
        QTest::newRow("elements not objects")
            << QByteArray(R"({"ops":"getAllUcastRx","idStart":"0","idNext":"2","arr":[1,"0",null,[]]})") << 1
            << 2;
        QTest::newRow("sdp and arrays of the wrong type")
            << QByteArray(
                   R"({"ops":"getAllUcastRx","idStart":"0","idNext":"2","arr":[{"id":"1","sdp":"239.1.1.1",)"
                   R"("rtpChIdArr":{"0":"1"},"active":true}]})")
            << 1 << 2;
        QTest::newRow("numbers instead of texts")
            << QByteArray(R"({"ops":"getAllUcastRx","idStart":0,"idNext":2,"arr":[{"id":"1","active":1}]})")
            << 1 << 0;
    }

    void malformedRepliesLeaveTablesConsistent()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, result);
        FakeRoutes fake("M", "192.0.2.17", {0, 4, 0, 0, 0}, 4);
        fake.announce();
        reply(fake.answer(LibUcastRx, 0), fake.ipNumber());
        s_lib_dev *d = userCallLib_getDevById("M");
        QCOMPARE(d->fetchedUcastRx, 4);

        QCOMPARE(userCallLib_handleUdp_gui(text.constData(), int(text.size()), ip("192.0.2.99")), 0);
        QCOMPARE(d->fetchedUcastRx, 4);
        QCOMPARE(userCallLib_handleUdp_gui(text.constData(), int(text.size()), fake.ipNumber()), result);
        QTEST(d->fetchedUcastRx, "fetched");
        // Every entry holds either what the device sent or the empty value, never a mix.
        for (int id = 0; id < 4; ++id) {
            const s_lib_rx_stream &s = d->ucastRxTable[id];
            const s_sdp want = fake.sdpOf(id, false);
            const bool served =
                std::memcmp(&s.sdp, &want, sizeof want) == 0 && s.rtpChIdArr[0] == fake.chOf(id, 0);
            bool empty = s.sdp.srcIp == 0 && s.sdp.dstIp == 0 && !s.active;
            for (int k = 0; k < 8; ++k)
                empty = empty && s.rtpChIdArr[k] == -1;
            QVERIFY2(served || empty || (id == 1 && s.rtpChIdArr[0] == -1 && s.sdp.dstIp == 0),
                     qPrintable(QStringLiteral("entry %1").arg(id)));
        }
        QCOMPARE(d->validEntries[LibUcastRx].load(), 4);
    }

    // Page numbers at int's ends and past them: the range is cut to the table, the fetched count
    // is the device's "idNext" as read (0 when unreadable), and no sum or difference overflows.
    void extremePageNumbers_data()
    {
        QTest::addColumn<QString>("idStart");
        QTest::addColumn<QString>("idNext");
        QTest::addColumn<int>("fetched");
        const int top = std::numeric_limits<int>::max();
        const int bottom = std::numeric_limits<int>::min();
        QTest::newRow("INT_MIN to INT_MAX") << "-2147483648"
                                            << "2147483647" << top;
        QTest::newRow("INT_MAX to INT_MIN") << "2147483647"
                                            << "-2147483648" << bottom;
        QTest::newRow("-1 to 4") << "-1"
                                 << "4" << 4;
        QTest::newRow("4095 to INT_MAX") << "4095"
                                         << "2147483647" << top;
        QTest::newRow("ten digits") << "0"
                                    << "9999999999" << 0;
        QTest::newRow("1e30") << "1e30"
                              << "1e30" << 0;
        QTest::newRow("below INT_MIN") << "-2147483649"
                                       << "-9999999999" << 0;
    }
    void extremePageNumbers()
    {
        QFETCH(QString, idStart);
        QFETCH(QString, idNext);
        FakeRoutes fake("X", "192.0.2.18", {0, 4, 0, 0, 0}, 4);
        fake.announce();
        const QJsonObject page{
            {"ops", "getAllUcastRx"},
            {"idStart", idStart},
            {"idNext", idNext},
            {"arr", QJsonArray{QJsonObject{{"id", "2147483647"}}, QJsonObject{{"id", "1"}}}}};
        QCOMPARE(reply(page, fake.ipNumber()), 1);
        const s_lib_dev *d = userCallLib_getDevById("X");
        QTEST(d->fetchedUcastRx, "fetched");
        QVERIFY(d->validEntries[LibUcastRx].load() <= LIB_TABLE_SIZE);
        QVERIFY(!isRouteComplete(d));
    }

    // The entries read exactly length bytes: no terminator needed, nothing read past the end
    // (the sanitizer build checks).
    void datagramsNeedNoTerminator()
    {
        const auto exact = [](const QByteArray &text) { return std::vector<char>(text.begin(), text.end()); };
        const std::vector<char> ann =
            exact(compact(announcementObject("N", "192.0.2.30", {{"chNumRx", "2"}})));
        QCOMPARE(userCallLib_handleUdp_mcast(ann.data(), int(ann.size()), ip("192.0.2.30"), 9996), 1);
        const std::vector<char> escaped =
            exact(compact(announcementObject("N", "192.0.2.30", {{"name", "a\"b"}})));
        QCOMPARE(userCallLib_handleUdp_mcast(escaped.data(), int(escaped.size()), ip("192.0.2.30"), 9996), 1);
        QCOMPARE(QByteArray(userCallLib_getDevById("N")->name), QByteArray("a\"b"));
        const std::vector<char> page =
            exact(compact({{"ops", "getAllRxCh"},
                           {"idStart", "0"},
                           {"idNext", "2"},
                           {"arr", QJsonArray{QJsonObject{{"id", "1"}, {"rtpChId", "3"}}}}}));
        QCOMPARE(userCallLib_handleUdp_gui(page.data(), int(page.size()), ip("192.0.2.30")), 1);
        QCOMPARE(userCallLib_getDevById("N")->rxChMap[1], 3);
        for (const char *cut :
             {"{\"ops\":\"iAmTambrel\",\"devId\":\"", "{\"event\":\"adjustFreq\",\"ppm\":\"12"}) {
            const std::vector<char> text = exact(QByteArray(cut));
            userCallLib_handleUdp_mcast(text.data(), int(text.size()), ip("192.0.2.30"), 9996);
        }
        QCOMPARE(userCallLib_handleUdp_mcast(nullptr, 0, ip("192.0.2.30"), 9996), 0);
        QCOMPARE(userCallLib_handleUdp_gui(nullptr, 0, ip("192.0.2.30")), 0);
        QCOMPARE(userCallLib_handleUdp_sap(nullptr, 0, 0, 9875), false);
        // A SAP packet whose body ends inside the clock identity.
        const std::vector<char> sap =
            exact(QByteArray("\x20\0\0\0\x0a\0\0\x01", 8) + QByteArray("application/sdp", 16) +
                  "s=x\nm=audio 5004 RTP/AVP 98\na=rtpmap:98 L24/48000/2\na=ptime:1\na=mediaclk:direct=0\n"
                  "c=IN IP4 239.1.1.1\no=- 1 0 IN IP4 192.0.2.30\na=ts-refclk:ptp=IEEE1588-2008:00");
        QCOMPARE(userCallLib_handleUdp_sap(sap.data(), int(sap.size()), 0, 9875), false);
        QCOMPARE(QByteArray(userCallLib_getMcastByIp(ip("239.1.1.1"))->clockId), QByteArray("00"));
    }

    // A slot taken again starts empty although the memory still holds the old device's tables,
    // and a count that grows resets the entries it newly covers.
    void reusedSlotStartsEmpty()
    {
        FakeRoutes first("OLD", "192.0.2.20", {8, 2, 2, 2, 2}, 8);
        first.announce();
        pollToEnd(first);
        s_lib_dev *d = userCallLib_getDevById("OLD");
        QCOMPARE(d->rxChMap[1], first.rtpChOf(1));
        d->ttl.store(0);
        userCallLib_tick(20);

        FakeRoutes second("NEW", "192.0.2.21", {4, 1, 0, 0, 0}, 8);
        m_rec.clear();
        second.announce();
        QCOMPARE(userCallLib_getDevById("NEW"), d);
        QCOMPARE(d->fetchedRxCh, 0);
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(d->rxChMap[c], -1);
            QCOMPARE(QByteArray(d->rtpChTable[c].srcDevId), QByteArray());
        }
        QCOMPARE(d->ucastRxTable[0].active, false);
        QCOMPARE(d->validEntries[LibRxCh].load(), 4);
        QCOMPARE(d->validEntries[LibUcastTx].load(), 0);
        // Past the valid end the safe reads give empty values whatever the memory holds.
        QCOMPARE(libRxChMapAt(d, 6), -1);
        QCOMPARE(libRtpChAt(d, 6)->srcChId, -1);
        QCOMPARE(libTxStreamAt(d, false, 1)->srcChIdArr[0], -1);
        QCOMPARE(libRxStreamAt(d, true, 0)->active, false);
        QCOMPARE(libRxChMapAt(d, -1), -1);
        QCOMPARE(libRxChMapAt(d, 1 << 20), -1);

        second.counts.ch = 12;
        second.announce();
        QCOMPARE(d->validEntries[LibRxCh].load(), 12);
        for (int c = 4; c < 12; ++c)
            QCOMPARE(d->rxChMap[c], -1);
        pollToEnd(second);
        QString why;
        QVERIFY2(second.tablesMatch(d, &why), qPrintable(why));
        QCOMPARE(libRxChMapAt(d, 6), second.rtpChOf(6));
    }

    // A page asks for a device's multicast transmit table again: only that table is read anew,
    // from its first entry, and the ask counts as done only once that read is stored.
    void rereadOfTheMulticastTransmitTable()
    {
        FakeRoutes fake("RR", "192.0.2.12", {4, 1, 1, 1, 3}, 2);
        fake.announce();
        pollToEnd(fake);
        QCOMPARE(userCallLib_mcastTxReadMark("nobody"), -1);
        QCOMPARE(userCallLib_rereadMcastTx("nobody", 0), -1);
        QVERIFY(!userCallLib_mcastTxReadSince("nobody", 0));
        fake.version = 1; // the device now holds other streams
        const int mark = userCallLib_mcastTxReadMark("RR");
        QVERIFY(mark >= 0);
        QCOMPARE(userCallLib_rereadMcastTx("RR", mark), mark);
        QVERIFY(!userCallLib_mcastTxReadSince("RR", mark));
        m_rec.clear();
        userCallLib_tick(20);
        QCOMPARE(m_rec.sentTexts(), QStringList{R"({"idStart":"0","ops":"getAllMcastTx"})"});
        QVERIFY(!userCallLib_mcastTxReadSince("RR", mark));
        fake.answerAll(m_rec.sent); // the first page of two
        m_rec.clear();
        userCallLib_tick(20);
        QCOMPARE(m_rec.sentTexts(), QStringList{R"({"idStart":"2","ops":"getAllMcastTx"})"});
        QVERIFY(!userCallLib_mcastTxReadSince("RR", mark));
        fake.answerAll(m_rec.sent);
        pollToEnd(fake);
        QVERIFY(userCallLib_mcastTxReadSince("RR", mark));
        QCOMPARE(userCallLib_mcastTxReadStored("RR"), userCallLib_mcastTxReadMark("RR"));
        const s_lib_dev *d = userCallLib_getDevById("RR");
        QCOMPARE(QByteArray(d->mcastTxTable[2].name), QByteArray("tx2-v1"));
        QCOMPARE(QByteArray(d->ucastTxTable[0].name), QByteArray("tx0-v0")); // not read again
        // A later ask is not done by the earlier read.
        const int again = userCallLib_mcastTxReadMark("RR");
        QCOMPARE(again, mark + 1);
        QCOMPARE(userCallLib_rereadMcastTx("RR", again), again);
        QVERIFY(!userCallLib_mcastTxReadSince("RR", again));
        pollToEnd(fake);
        QVERIFY(userCallLib_mcastTxReadSince("RR", again));

        // A device without multicast transmit entries has nothing to read: done at the next tick.
        FakeRoutes none("R0", "192.0.2.13", {2, 0, 0, 0, 0}, 2);
        none.announce();
        pollToEnd(none);
        const int empty = userCallLib_mcastTxReadMark("R0");
        QCOMPARE(userCallLib_rereadMcastTx("R0", empty), empty);
        userCallLib_tick(20);
        QVERIFY(userCallLib_mcastTxReadSince("R0", empty));
    }

    // A device that answers 3 s late changes its streams and announces it; the library begins
    // reading the table anew. A page that asks, 5 s later, for a read begun after its own request
    // (whose mark it took before the change) gets that read: none is begun again, no answer to it
    // is thrown away, and it is in within (pages + 1) x the delay + 2 s of the change. Asked with
    // a mark from after the change, a read is begun anew.
    void rereadKeepsAReadBegunSinceTheMark_data()
    {
        QTest::addColumn<bool>("markBeforeChange");
        QTest::newRow("mark before the change") << true;
        QTest::newRow("mark after the change") << false;
    }

    void rereadKeepsAReadBegunSinceTheMark()
    {
        QFETCH(bool, markBeforeChange);
        constexpr int delayMs = 3000, pages = 2;
        FakeRoutes fake("RK", "192.0.2.14", {2, 1, 1, 1, 6}, 4);
        LateDevice device(fake, delayMs, 0, false, 0);
        fake.announce();
        const s_lib_dev *d = userCallLib_getDevById("RK");
        qint64 now = 0;
        while (!isRouteComplete(d) && now < 60000)
            lateStep(device, now);
        for (const qint64 quiet = now + 20000; now < quiet;) // the late answers of the first read
            lateStep(device, now);
        const int before = userCallLib_mcastTxReadMark("RK"); // the page sends its request
        fake.version = 1;
        QCOMPARE(announce(R"({"ops":"updateRoute"})", fake.ipNumber()), 1);
        const qint64 change = now;
        const int mark = markBeforeChange ? before : userCallLib_mcastTxReadMark("RK");
        QCOMPARE(userCallLib_mcastTxReadMark("RK"), before + 1);
        for (const qint64 ask = now + 5000; now < ask;) // the page's reply limit
            lateStep(device, now);
        QVERIFY(!isRouteComplete(d));
        QCOMPARE(userCallLib_rereadMcastTx("RK", mark), mark);
        while (!userCallLib_mcastTxReadSince("RK", mark) && now - change < 60000)
            lateStep(device, now);
        QVERIFY(userCallLib_mcastTxReadSince("RK", mark));
        QString why;
        QVERIFY2(fake.tablesMatch(d, &why), qPrintable(why));
        QCOMPARE(userCallLib_mcastTxReadMark("RK"), before + (markBeforeChange ? 1 : 2));
        if (markBeforeChange)
            QVERIFY2(now - change <= (pages + 1) * delayMs + 2000, qPrintable(QString::number(now - change)));
    }
};

QTEST_GUILESS_MAIN(TestRoutePoll)
#include "tst_routepoll.moc"
