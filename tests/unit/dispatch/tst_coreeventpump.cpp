// The hand-off of the receive thread's events to the GUI thread: what coalesces and what keeps
// its order, that the pending set stays bounded under a flood, and the per-frame route refresh.

#include "core/coreeventpump.h"
#include "core/coreevents.h"
#include "core/guihandoff.h"
#include "waitlimits.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <thread>

using Kind = GuiHandoff::Kind;

namespace {

// "add:D1" and the like, for readable tables.
const QMap<QString, Kind> &kinds()
{
    static const QMap<QString, Kind> map{
        {"add", Kind::AddDev},        {"upd", Kind::UpdateDev},      {"del", Kind::DelDev},
        {"addM", Kind::AddMcast},     {"delM", Kind::DelMcast},      {"blink", Kind::Blink},
        {"unblink", Kind::Unblink},   {"names", Kind::ChannelNames}, {"renamed", Kind::NamesChanged},
        {"route", Kind::RouteTables}, {"active", Kind::RouteActive}, {"msg", Kind::Message}};
    return map;
}

QString text(const GuiHandoff::Event &e)
{
    const QString name = kinds().key(e.kind);
    const QString times = e.times > 1 ? QStringLiteral(" x%1").arg(e.times) : QString();
    return (e.key.isEmpty() ? name : name + QLatin1Char(':') + e.key) + times;
}

} // namespace

class TestCoreEventPump : public QObject
{
    Q_OBJECT

private slots:
    void handoffCoalesces_data()
    {
        QTest::addColumn<QStringList>("posted");
        QTest::addColumn<QStringList>("taken");
        QTest::newRow("an announcement repeated")
            << QStringList{"add:D1", "add:D1", "add:D1"} << QStringList{"add:D1"};
        QTest::newRow("added, removed, added again")
            << QStringList{"add:D1", "del:D1", "add:D1"} << QStringList{"del:D1", "add:D1"};
        QTest::newRow("removed, added, removed again")
            << QStringList{"del:D1", "add:D1", "del:D1"} << QStringList{"add:D1", "del:D1"};
        QTest::newRow("every new device id is an add of its own")
            << QStringList{"add:D1", "add:D2", "add:D3", "del:D2"}
            << QStringList{"add:D1", "add:D2", "add:D3", "del:D2"};
        QTest::newRow("updates and identify requests of one device")
            << QStringList{"upd:D1", "blink:D1", "upd:D1", "blink:D1", "upd:D1"}
            << QStringList{"blink:D1", "upd:D1"};
        QTest::newRow("streams by group") << QStringList{"addM:239.1.1.1", "addM:239.1.1.2", "addM:239.1.1.1"}
                                          << QStringList{"addM:239.1.1.2", "addM:239.1.1.1"};
        QTest::newRow("notices without a key")
            << QStringList{"route", "names", "route", "active", "route", "renamed", "names"}
            << QStringList{"active", "route", "renamed", "names"};
        // A value that went A, B, A (a mute toggled twice) ends on A.
        QTest::newRow("replies keep the order they came")
            << QStringList{"msg:A", "msg:B", "msg:A"} << QStringList{"msg:A", "msg:B", "msg:A"};
        QTest::newRow("a repeated page among others")
            << QStringList{"msg:page0", "msg:page1", "msg:page0", "msg:page2"}
            << QStringList{"msg:page0", "msg:page1", "msg:page0", "msg:page2"};
        // Two reads alike, answered alike before the GUI thread took the first answer.
        QTest::newRow("answers alike to requests alike")
            << QStringList{"msg:list", "msg:list", "msg:label", "msg:list"}
            << QStringList{"msg:list x2", "msg:label", "msg:list"};
        QTest::newRow("a reply around a moved event")
            << QStringList{"msg:A", "add:D1", "msg:A", "add:D1", "msg:A"}
            << QStringList{"msg:A", "msg:A", "add:D1", "msg:A"};
        QTest::newRow("same key, other kinds")
            << QStringList{"add:D1", "upd:D1", "blink:D1"} << QStringList{"add:D1", "upd:D1", "blink:D1"};
    }

    void handoffCoalesces()
    {
        QFETCH(QStringList, posted);
        QFETCH(QStringList, taken);
        int wakes = 0;
        GuiHandoff handoff([&wakes] { ++wakes; });
        for (const QString &p : posted) {
            const int colon = p.indexOf(QLatin1Char(':'));
            handoff.post(kinds().value(p.left(colon)), colon < 0 ? QString() : p.mid(colon + 1));
        }
        QCOMPARE(wakes, 1);
        QCOMPARE(handoff.pending(), taken.size());
        QStringList got;
        for (const GuiHandoff::Event &e : handoff.take())
            got << text(e);
        QCOMPARE(got, taken);
        QCOMPARE(handoff.pending(), 0);
        // The next event wakes the GUI thread again.
        handoff.post(Kind::RouteTables);
        QCOMPARE(wakes, 2);
    }

    // A datagram flood from another thread: the pending set never holds more than one entry per
    // distinct event and the replies' bound, the GUI thread is woken at most once per take, and
    // the last event of each key is delivered.
    void floodStaysBounded()
    {
        constexpr int kIds = 300;
        constexpr int kReplies = 20;
        constexpr int kPosts = 100000;
        std::atomic<int> wakes{0};
        GuiHandoff handoff([&wakes] { ++wakes; });
        std::atomic<bool> done{false};
        std::thread receiver([&] {
            for (int i = 0; i < kPosts; ++i) {
                const QString id = QString::number(i % kIds);
                handoff.post(i % 7 == 0 ? Kind::DelDev : Kind::AddDev, id);
                handoff.post(Kind::RouteTables);
                handoff.post(Kind::Message, QStringLiteral("reply %1").arg(i % kReplies));
            }
            done = true;
        });
        int takes = 0;
        int largest = 0;
        qint64 replies = 0;
        QHash<QString, Kind> last;
        const auto drain = [&] {
            const QVector<GuiHandoff::Event> events = handoff.take();
            ++takes;
            largest = qMax(largest, int(events.size()));
            for (const GuiHandoff::Event &e : events) {
                if (e.kind == Kind::AddDev || e.kind == Kind::DelDev)
                    last[e.key] = e.kind;
                if (e.kind == Kind::Message)
                    replies += e.times;
            }
        };
        while (!done) {
            drain();
            QThread::usleep(200);
        }
        receiver.join();
        drain();
        QVERIFY2(largest <= 2 * kIds + 1 + GuiHandoff::kMaxReplies, qPrintable(QString::number(largest)));
        QVERIFY(wakes <= takes);
        QVERIFY(replies >= kReplies && replies <= kPosts);
        // Post i of id k is the last for k when i >= kPosts - kIds.
        for (int i = kPosts - kIds; i < kPosts; ++i)
            QCOMPARE(last.value(QString::number(i % kIds)), i % 7 == 0 ? Kind::DelDev : Kind::AddDev);
    }

    // Past the bound the oldest pending reading of the same kind and device gives way to the
    // newest; what has nothing of its kind to replace is dropped; what was there first stays in
    // its order. One log line for each time the bound is reached.
    void boundGivesWayToNewestReadings_data()
    {
        QTest::addColumn<QString>("flood"); // %1: a running number
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("size");      // characters of padding in each
        QTest::addColumn<bool>("givesWay"); // else the newest are dropped

        const QString level = QStringLiteral(
            "{\"arr\":[\"%1\"],\"devId\":\"D1\",\"inOrOut\":\"0\",\"ops\":\"getAllPhyLevel\"}");
        QTest::newRow("readings, by count") << level << 3 * GuiHandoff::kMaxReplies << 0 << true;
        QTest::newRow("readings, by bytes") << level << 1200 << 8000 << true;
        QTest::newRow("texts that are no JSON")
            << QStringLiteral("text %1") << 2 * GuiHandoff::kMaxReplies << 0 << false;
        QTest::newRow("one text repeated")
            << QStringLiteral("same") << 3 * GuiHandoff::kMaxReplies << 0 << false;
    }

    void boundGivesWayToNewestReadings()
    {
        QFETCH(QString, flood);
        QFETCH(int, count);
        QFETCH(int, size);
        QFETCH(bool, givesWay);
        static int warnings = 0;
        warnings = 0;
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &) {
                if (type == QtWarningMsg && qstrcmp(context.category, "tl.handoff") == 0)
                    ++warnings;
            });
        GuiHandoff handoff(nullptr);
        // What was there before the flood: a change's answer, another device's reading, the
        // device's other direction, a device event.
        const QStringList before{
            "{\"devId\":\"D1\",\"ops\":\"setPhyMuteRx\",\"result\":\"succ\"}",
            "{\"arr\":[\"x\"],\"devId\":\"D2\",\"inOrOut\":\"0\",\"ops\":\"getAllPhyLevel\"}",
            "{\"arr\":[\"x\"],\"devId\":\"D1\",\"inOrOut\":\"1\",\"ops\":\"getAllPhyLevel\"}"};
        for (const QString &b : before)
            handoff.post(Kind::Message, b);
        handoff.post(Kind::AddDev, QStringLiteral("D3"));
        const QString padding(size, QLatin1Char('p'));
        for (int i = 0; i < count; ++i) {
            handoff.post(Kind::Message, flood.contains(QLatin1String("%1")) ? flood.arg(i) + padding : flood);
            const GuiHandoff::Stats stats = handoff.stats();
            QVERIFY(stats.pendingReplies <= GuiHandoff::kMaxReplies);
            QVERIFY(stats.pendingBytes <= GuiHandoff::kMaxBytes);
        }
        const GuiHandoff::Stats stats = handoff.stats();
        QCOMPARE(stats.givenWay > 0, givesWay);
        QCOMPARE(stats.dropped > 0, !givesWay);
        QCOMPARE(warnings, 1);

        QVector<GuiHandoff::Event> events;
        GuiHandoff::Event e;
        while (handoff.takeNext(e))
            events << e;
        QVERIFY(events.size() >= 4);
        for (int i = 0; i < before.size(); ++i)
            QCOMPARE(events.at(i).key, before.at(i));
        QCOMPARE(events.at(3).kind, Kind::AddDev);
        if (givesWay) {
            // The newest readings, in their order, up to the very last one.
            QCOMPARE(events.last().key, flood.arg(count - 1) + padding);
            const auto number = [](const QString &k) {
                return k.mid(9, k.indexOf(QLatin1Char('"'), 9) - 9).toInt();
            };
            for (int i = 5; i < events.size(); ++i)
                QVERIFY(number(events.at(i - 1).key) < number(events.at(i).key));
        }
        QCOMPARE(handoff.stats().pendingReplies, 0);

        // A later flood is told again.
        for (int i = 0; i < 2 * GuiHandoff::kMaxReplies; ++i)
            handoff.post(Kind::Message, QStringLiteral("again %1").arg(i));
        QCOMPARE(warnings, 2);
        qInstallMessageHandler(previous);
    }

    // Answers to changes never give way while the GUI thread takes nothing: each is the answer to
    // a request of ours, and a page that waits for it must get it. They are kept past the bound
    // of the readings, up to a hard bound; readings and other texts are still bounded as before.
    void answersToChangesAreKept()
    {
        GuiHandoff handoff(nullptr);
        const QString answer =
            QStringLiteral("{\"devId\":\"D1\",\"ops\":\"setMatrixMute\",\"result\":\"succ\",\"val\":\"%1\"}");
        const QString level =
            QStringLiteral("{\"arr\":[\"%1\"],\"devId\":\"D1\",\"inOrOut\":\"0\",\"ops\":\"getAllPhyLevel\"}");
        const int answers = 5000;
        for (int i = 0; i < answers; ++i) {
            handoff.post(Kind::Message, answer.arg(i));
            if (i % 10 == 0)
                handoff.post(Kind::Message, level.arg(i));
        }
        QCOMPARE(handoff.stats().dropped, qint64(0));
        QVERIFY(handoff.stats().pendingReplies <= GuiHandoff::kMaxChangeAnswers);
        int taken = 0;
        GuiHandoff::Event e;
        while (handoff.takeNext(e)) {
            if (e.key.contains(QLatin1String("setMatrixMute"))) {
                QCOMPARE(e.key, answer.arg(taken));
                ++taken;
            }
        }
        QCOMPARE(taken, answers);

        // Past the hard bound the newest is dropped, once told.
        for (int i = 0; i < GuiHandoff::kMaxChangeAnswers + 10; ++i)
            handoff.post(Kind::Message, answer.arg(i));
        QCOMPARE(handoff.stats().pendingReplies, GuiHandoff::kMaxChangeAnswers);
        QCOMPARE(handoff.stats().dropped, qint64(10));
    }

    void stateKeyOf_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("sameKindAs"); // empty: no reading
        QTest::newRow("reading")
            << "{\"arr\":[\"1\"],\"devId\":\"D1\",\"inOrOut\":\"0\",\"ops\":\"getAllPhyLevel\"}"
            << "{\"arr\":[\"2\",\"3\"],\"devId\":\"D1\",\"inOrOut\":\"0\",\"ops\":\"getAllPhyLevel\"}";
        QTest::newRow("spaces and another field order")
            << "{ \"ops\" : \"getAllPhyLevel\", \"inOrOut\":\"0\" , \"devId\":\"D1\", "
               "\"arr\":[{\"a\":\"}\"}] }"
            << "{\"arr\":[],\"devId\":\"D1\",\"inOrOut\":\"0\",\"ops\":\"getAllPhyLevel\"}";
        QTest::newRow("answer to a change") << "{\"devId\":\"D1\",\"ops\":\"setPhyMuteRx\"}" << QString();
        QTest::newRow("no JSON") << QStringLiteral("refreshData") << QString();
        QTest::newRow("cut JSON") << "{\"devId\":\"D1\",\"ops\":\"getAllPhyLevel\",\"arr\":[\"1" << QString();
        QTest::newRow("ops only in a nested object")
            << "{\"devId\":\"D1\",\"x\":{\"ops\":\"getAllPhyLevel\"}}" << QString();
        QTest::newRow("ops in an escaped name")
            << "{\"devId\":\"D1\",\"name\":\"a\\\",\\\"ops\\\":\\\"getX\",\"ops\":\"setName\"}" << QString();
    }

    void stateKeyOf()
    {
        QFETCH(QString, reply);
        QFETCH(QString, sameKindAs);
        const QString key = GuiHandoff::stateKeyOf(reply);
        QCOMPARE(key.isEmpty(), sameKindAs.isEmpty());
        if (!sameKindAs.isEmpty())
            QCOMPARE(key, GuiHandoff::stateKeyOf(sameKindAs));
        // Another device, another direction, another kind are other readings.
        const QString reading = QStringLiteral("{\"devId\":\"%1\",\"inOrOut\":\"%2\",\"ops\":\"%3\"}");
        QVERIFY(GuiHandoff::stateKeyOf(reading.arg("D1", "0", "getAllPhyLevel")) !=
                GuiHandoff::stateKeyOf(reading.arg("D2", "0", "getAllPhyLevel")));
        QVERIFY(GuiHandoff::stateKeyOf(reading.arg("D1", "0", "getAllPhyLevel")) !=
                GuiHandoff::stateKeyOf(reading.arg("D1", "1", "getAllPhyLevel")));
        QVERIFY(GuiHandoff::stateKeyOf(reading.arg("D1", "0", "getAllPhyLevel")) !=
                GuiHandoff::stateKeyOf(reading.arg("D1", "0", "getAllNetLevel")));
    }

    // Events raised on another thread arrive in the pump's thread in order, each repeated event
    // once, and a reply as many times as it came, where it came.
    void pumpDeliversInOrder()
    {
        CoreEventPump pump;
        QStringList seen;
        connect(&pump, &CoreEventPump::deviceAdded, this, [&](const QString &id) { seen << "add " + id; });
        connect(&pump, &CoreEventPump::deviceRemoved, this, [&](const QString &id) { seen << "del " + id; });
        connect(&pump, &CoreEventPump::streamAdded, this, [&](const QString &g) { seen << "addM " + g; });
        connect(&pump, &CoreEventPump::streamRemoved, this,
                [&](uint32_t ip) { seen << QStringLiteral("delM %1").arg(ip); });
        connect(&pump, &CoreEventPump::blinkRequested, this,
                [&](const QString &id) { seen << "blink " + id; });
        connect(&pump, &CoreEventPump::channelNamesStored, this, [&] { seen << "names"; });
        connect(&pump, &CoreEventPump::message, this, [&](const QString &m) { seen << "msg " + m; });
        std::thread receiver([] {
            CoreEvents *e = coreEvents();
            emit e->signal_send_addDev(QStringLiteral("D1"));
            emit e->signal_recv_message(QStringLiteral("r1"));
            emit e->signal_send_addDev(QStringLiteral("D1"));
            emit e->signal_blinkingDev(QStringLiteral("D2"));
            emit e->signal_update_chName(0);
            emit e->signal_update_chName(1);
            emit e->signal_send_addMcast(QStringLiteral("239.1.1.1"));
            emit e->signal_send_delMcast(4026597633u);
            emit e->signal_send_delDev(QStringLiteral("D3"));
            emit e->signal_recv_message(QStringLiteral("r2"));
            emit e->signal_recv_message(QStringLiteral("r1"));
            emit e->sendBackDataSignal(QStringLiteral("other text"));
        });
        receiver.join();
        QVERIFY(seen.isEmpty()); // nothing runs on the receive thread
        QTRY_COMPARE_WITH_TIMEOUT(pump.pending(), 0, WaitLimits::generousMs());
        QCOMPARE(seen, (QStringList{"msg r1", "add D1", "blink D2", "names", "addM 239.1.1.1",
                                    "delM 4026597633", "del D3", "msg r2", "msg r1", "msg other text"}));
    }

    // A flood that comes while the GUI thread is held up in a slot waits in the bounded hand-off,
    // not in a queue of the pump's own: what reaches the windows afterwards is at most the bound,
    // in order, ending on the newest reading.
    void floodDuringASlowSlotStaysBounded()
    {
        CoreEventPump pump;
        const auto reading = [](int i) {
            return QStringLiteral(
                       "{\"arr\":[\"%1\"],\"devId\":\"D1\",\"inOrOut\":\"0\",\"ops\":\"getAllPhyLevel\"}")
                .arg(i);
        };
        constexpr int kFlood = 3 * GuiHandoff::kMaxReplies;
        QStringList seen;
        int pendingAfterFlood = -1;
        connect(&pump, &CoreEventPump::message, this, [&](const QString &m) {
            seen << m;
            if (m != QLatin1String("start"))
                return;
            std::thread([&] {
                for (int i = 0; i < kFlood; ++i)
                    emit coreEvents()->signal_recv_message(reading(i));
            }).join();
            pendingAfterFlood = pump.pending();
        });
        emit coreEvents()->signal_recv_message(QStringLiteral("start"));
        QTRY_VERIFY_WITH_TIMEOUT(pendingAfterFlood >= 0 && pump.pending() == 0, WaitLimits::generousMs());
        QVERIFY2(pendingAfterFlood <= GuiHandoff::kMaxReplies + CoreEventPump::kBatch,
                 qPrintable(QString::number(pendingAfterFlood)));
        QVERIFY(seen.size() <= GuiHandoff::kMaxReplies + CoreEventPump::kBatch + 1);
        QCOMPARE(seen.last(), reading(kFlood - 1));
        for (int i = 2; i < seen.size(); ++i)
            QVERIFY(seen.at(i - 1).mid(9).split(QLatin1Char('"')).first().toInt() <
                    seen.at(i).mid(9).split(QLatin1Char('"')).first().toInt());
        QCOMPARE(pump.handoffStats().givenWay + seen.size() - 1, qint64(kFlood));
    }

    // What comes right after a take finds no wake-up posted for it: the pump comes back for it by
    // itself, and once that is over the next event wakes it again.
    void eventsRightAfterATakeAreNotLost()
    {
        CoreEventPump pump;
        QStringList seen;
        const auto raise = [](const QString &id) {
            std::thread([id] { emit coreEvents()->signal_send_addDev(id); }).join();
        };
        connect(&pump, &CoreEventPump::deviceAdded, this, [&](const QString &id) {
            seen << id;
            if (id == QLatin1String("D1"))
                raise(QStringLiteral("D2"));
        });
        raise(QStringLiteral("D1"));
        QTRY_COMPARE_WITH_TIMEOUT(seen, (QStringList{"D1", "D2"}), WaitLimits::generousMs());
        QTest::qWait(3 * CoreEventPump::kGatherMs);
        raise(QStringLiteral("D3"));
        QTRY_COMPARE_WITH_TIMEOUT(seen, (QStringList{"D1", "D2", "D3"}), WaitLimits::generousMs());
        QCOMPARE(pump.pending(), 0);
    }

    // However many devices finish polling within a frame, the routes refresh once; the grid is
    // redrawn when route tables came, not for active stream lists alone.
    void routeRefreshOncePerFrame_data()
    {
        QTest::addColumn<int>("tables");
        QTest::addColumn<int>("active");
        QTest::addColumn<bool>("redrawGrid");
        QTest::newRow("route tables") << 200 << 0 << true;
        QTest::newRow("active lists") << 0 << 200 << false;
        QTest::newRow("both") << 100 << 100 << true;
    }

    void routeRefreshOncePerFrame()
    {
        QFETCH(int, tables);
        QFETCH(int, active);
        QFETCH(bool, redrawGrid);
        CoreEventPump pump;
        QSignalSpy refreshes(&pump, &CoreEventPump::routeRefresh);
        std::thread receiver([=] {
            for (int i = 0; i < qMax(tables, active); ++i) {
                if (i < tables)
                    emit coreEvents()->signal_refresh_route();
                if (i < active)
                    emit coreEvents()->sendBackDataSignal(QStringLiteral("refreshRoute"));
            }
        });
        receiver.join();
        QTRY_COMPARE_WITH_TIMEOUT(refreshes.count(), 1, WaitLimits::generousMs());
        QCOMPARE(refreshes.at(0).at(0).toBool(), redrawGrid);
        QCOMPARE(pump.pending(), 0);
        QVERIFY(!pump.routeRefreshPending()); // so nothing more follows

        // A later change gets a refresh of its own.
        emit coreEvents()->signal_refresh_route();
        QTRY_COMPARE_WITH_TIMEOUT(refreshes.count(), 2, WaitLimits::generousMs());
    }

    // A slot that runs a nested event loop (a modal box) does not hold back what arrives
    // meanwhile, and what was taken before it still comes first.
    void nestedLoopKeepsOrder()
    {
        CoreEventPump pump;
        QStringList seen;
        connect(&pump, &CoreEventPump::message, this, [&](const QString &m) {
            seen << m;
            if (m != QLatin1String("modal"))
                return;
            emit coreEvents()->signal_recv_message(QStringLiteral("inner"));
            QEventLoop loop;
            QTimer poll;
            connect(&poll, &QTimer::timeout, &loop, [&] {
                if (seen.contains(QLatin1String("inner")))
                    loop.quit();
            });
            poll.start(1);
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            loop.exec();
        });
        for (const char *m : {"first", "modal", "after"})
            emit coreEvents()->signal_recv_message(QString::fromLatin1(m));
        QTRY_COMPARE_WITH_TIMEOUT(seen, (QStringList{"first", "modal", "after", "inner"}),
                                  WaitLimits::generousMs());
    }
};

QTEST_MAIN(TestCoreEventPump)
#include "tst_coreeventpump.moc"
