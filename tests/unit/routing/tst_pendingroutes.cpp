// The routing grid's request-sent looks: one per receive channel, ended by a refusal of that
// channel, by a change not sent to the device, or once the limit has passed; bounded.

#include "routing/core/pendingroutes.h"

#include <QtTest>

namespace {

// Channels are 1-based, as counted in the grid; sentMs is the time of the request, from which the
// age limit is measured.
PendingRoutes::Route route(const QString &tx, int txChannel, const QString &rx, int rxChannel, qint64 ms)
{
    PendingRoutes::Route r;
    r.txKey = tx;
    r.txChannel = txChannel;
    r.rxKey = rx;
    r.rxChannel = rxChannel;
    r.sentMs = ms;
    return r;
}

// Renders routes as "tx:channel>rx:channel" in the order received, so a comparison also checks the
// order. sentMs is left out of the text.
QStringList names(const QList<PendingRoutes::Route> &routes)
{
    QStringList out;
    for (const PendingRoutes::Route &r : routes)
        out << QStringLiteral("%1:%2>%3:%4").arg(r.txKey).arg(r.txChannel).arg(r.rxKey).arg(r.rxChannel);
    return out;
}

} // namespace

class TstPendingRoutes : public QObject
{
    Q_OBJECT

private slots:
    // "how" is a small command: a word for the take method to call, then its arguments, separated
    // by spaces. "left" is the number of routes still pending after it.
    void endsAsTheChangeEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("ended");
        QTest::addColumn<int>("left");
        // Pending: A:1>R:1 at 0 ms, A:2>R:3 at 100, B:1>S:1 at 200.
        QTest::newRow("refusal of R's channel 2 (from 0)") << "refuse R 2" << QStringList{"A:2>R:3"} << 2;
        QTest::newRow("refusal of a channel with nothing pending") << "refuse R 5" << QStringList() << 3;
        QTest::newRow("refusal by a device with nothing pending") << "refuse T 0" << QStringList() << 3;
        // The routes come back in the order they were added, and B's route into S stays.
        QTest::newRow("R's changes not sent") << "device R" << QStringList{"A:1>R:1", "A:2>R:3"} << 1;
        QTest::newRow("limit reached for the oldest") << "expire 10000" << QStringList{"A:1>R:1"} << 2;
        // The limit is 10000 ms and inclusive: the newest route, sent at 200, ends at exactly
        // 10200.
        QTest::newRow("limit reached for all") << "expire 10200" << QStringList{"A:1>R:1", "A:2>R:3", "B:1>S:1"}
                                               << 0;
        QTest::newRow("none old enough") << "expire 9999" << QStringList() << 3;
    }
    void endsAsTheChangeEnds()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, ended);
        QFETCH(int, left);
        PendingRoutes p;
        // add() returns the routes it pushes out. These three go to different receive channels, so
        // nothing is displaced.
        QVERIFY(p.add(route("A", 1, "R", 1, 0)).isEmpty());
        QVERIFY(p.add(route("A", 2, "R", 3, 100)).isEmpty());
        QVERIFY(p.add(route("B", 1, "S", 1, 200)).isEmpty());
        // A refusal row must have three words. A first word other than "refuse" or "device" is
        // handled as a time for takeExpired().
        const QStringList words = how.split(QLatin1Char(' '));
        QList<PendingRoutes::Route> out;
        if (words.at(0) == QLatin1String("refuse"))
            out = p.takeRefused(words.at(1), words.at(2).toInt());
        else if (words.at(0) == QLatin1String("device"))
            out = p.takeDevice(words.at(1));
        else
            out = p.takeExpired(words.at(1).toLongLong());
        QCOMPARE(names(out), ended);
        QCOMPARE(p.size(), left);
    }

    // A newer press on a receive channel replaces the older one, from whichever transmitter.
    void newerPressReplaces()
    {
        PendingRoutes p;
        p.add(route("A", 1, "R", 4, 0));
        QCOMPARE(names(p.add(route("B", 7, "R", 4, 50))), QStringList{"A:1>R:4"});
        QCOMPARE(p.size(), 1);
        // takeRefused() counts channels from 0 while the route counts from 1, so refusing 3 ends
        // the route into channel 4.
        QCOMPARE(names(p.takeRefused("R", 3)), QStringList{"B:7>R:4"});
        QVERIFY(p.isEmpty());
    }

    void bounded()
    {
        PendingRoutes p;
        for (int i = 0; i < PendingRoutes::kMaxPending; ++i)
            QVERIFY(p.add(route("A", 1, "R", i + 1, i)).isEmpty());
        // The receive channels filled above all differ, so nothing is replaced there. The new
        // route goes to a free channel of S, and the oldest one, sent at 0, has to make room.
        const QList<PendingRoutes::Route> ended = p.add(route("A", 1, "S", 1, PendingRoutes::kMaxPending));
        QCOMPARE(names(ended), QStringList{"A:1>R:1"});
        QCOMPARE(p.size(), PendingRoutes::kMaxPending);
        p.clear();
        QVERIFY(p.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstPendingRoutes)
#include "tst_pendingroutes.moc"
