// Deleting an offline device with what points at it, and the wait of project changes for work
// that reads the project (a save, a pool job).

#include "ipaddr.h"
#include "offline/offlinedata.h"
#include "offline/projectbusy.h"
#include "waitlimits.h"

#include <QtTest>

namespace {

Device_t *device(const QString &id)
{
    auto *dev = new Device_t;
    dev->devId = id;
    dev->devModel = id.section(QLatin1Char('-'), 0, 0);
    return dev;
}

OfflineMcast stream(const QString &srcDevId, const QString &ip, int firstChannel)
{
    OfflineMcast m;
    m.mcastName = srcDevId + QLatin1Char('@') + ip;
    m.srcChIdArr = {firstChannel, firstChannel + 1};
    m.chNum = 2;
    m.ip = ip;
    m.port = 5004;
    m.srcDevId = srcDevId;
    return m;
}

// The stream in the sender's own list and in the project's list, as the stream page adds it.
void transmit(OfflineData &project, Device_t *sender, const OfflineMcast &m)
{
    sender->mcastList.append(new OfflineMcast(m));
    project.addMcast(m);
}

void ucastRoute(Device_t *receiver, const QString &srcDevId, int channel)
{
    auto *r = new OfflineUcastRoute;
    r->srcDevId = srcDevId;
    r->srcChId = channel;
    r->dstChId = channel;
    receiver->ucastRouteList.append(r);
}

void mcastRoute(Device_t *receiver, const QString &srcDevId, const char *group, int channel)
{
    auto *r = new OfflineMcastRoute;
    r->mcastName = QStringLiteral("stream");
    r->srcDevId = srcDevId;
    r->sdp.dstIp = ipStringToU32(group);
    r->dstChId = channel;
    receiver->mcastRouteList.append(r);
}

} // namespace

class TestOfflineRemoval : public QObject
{
    Q_OBJECT

private slots:
    // A sends two streams and unicast channels to B and C; C sends a stream of its own to B.
    // Deleting A leaves no route of B or C that points at A and keeps everything of C.
    void deviceGoesWithWhatPointsAtIt()
    {
        OfflineData project;
        Device_t *a = device(QStringLiteral("A-1"));
        Device_t *b = device(QStringLiteral("B-1"));
        Device_t *c = device(QStringLiteral("C-1"));
        for (Device_t *dev : {a, b, c})
            project.insertDevice(dev, project.deviceCount());
        transmit(project, a, stream(a->devId, QStringLiteral("239.1.1.1"), 0));
        transmit(project, a, stream(a->devId, QStringLiteral("239.1.1.2"), 2));
        transmit(project, c, stream(c->devId, QStringLiteral("239.2.2.2"), 0));
        // A stream A sends that only the project's list still holds.
        project.addMcast(stream(a->devId, QStringLiteral("239.1.1.9"), 6));

        ucastRoute(b, a->devId, 0);
        ucastRoute(b, c->devId, 1);
        ucastRoute(c, a->devId, 3);
        mcastRoute(b, a->devId, "239.1.1.1", 2);
        // Read from an archive without the sender: the group address alone ties it to A.
        mcastRoute(b, QString(), "239.1.1.2", 3);
        mcastRoute(b, c->devId, "239.2.2.2", 4);
        // No group address: must not match A's streams through an empty address.
        mcastRoute(c, QString(), "", 5);

        QVERIFY(project.removeDeviceWithRoutes(a));

        QCOMPARE(project.deviceCount(), 2);
        QCOMPARE(project.deviceList()->at(0), b);
        QCOMPARE(project.deviceList()->at(1), c);
        QCOMPARE(project.mcastCount(), 1);
        QCOMPARE(project.mcastList()->first()->ip, QStringLiteral("239.2.2.2"));
        QCOMPARE(b->ucastRouteList.size(), 1);
        QCOMPARE(b->ucastRouteList.first()->srcDevId, c->devId);
        QCOMPARE(b->mcastRouteList.size(), 1);
        QCOMPARE(b->mcastRouteList.first()->dstChId, 4);
        QCOMPARE(c->ucastRouteList.size(), 0);
        QCOMPARE(c->mcastRouteList.size(), 1);
        QCOMPARE(c->mcastList.size(), 1);
    }

    void deviceNotListedChangesNothing()
    {
        OfflineData project;
        Device_t *b = device(QStringLiteral("B-1"));
        project.insertDevice(b, 0);
        ucastRoute(b, QStringLiteral("A-1"), 0);
        Device_t stranger;
        stranger.devId = QStringLiteral("A-1");
        QVERIFY(!project.removeDeviceWithRoutes(&stranger));
        QVERIFY(!project.removeDeviceWithRoutes(nullptr));
        QCOMPARE(project.deviceCount(), 1);
        QCOMPARE(b->ucastRouteList.size(), 1);
    }

    void changesWaitForWorkThatReadsTheProject()
    {
        QObject context;
        int runs = 0;
        ProjectBusy::whenFree(&context, [&] { ++runs; });
        QCOMPARE(runs, 1); // free: at once

        auto *busy = new ProjectBusy::Scope;
        {
            // Scopes nest: one ending leaves the project busy.
            ProjectBusy::Scope inner;
        }
        QVERIFY(ProjectBusy::isBusy());
        ProjectBusy::whenFree(
            &context, [&] { ++runs; }, 5);
        QTest::qWait(40);
        QCOMPARE(runs, 1);
        delete busy;
        QVERIFY(!ProjectBusy::isBusy());
        QTRY_COMPARE_WITH_TIMEOUT(runs, 2, WaitLimits::generousMs());

        // A request whose receiver has gone is dropped.
        busy = new ProjectBusy::Scope;
        {
            QObject gone;
            ProjectBusy::whenFree(
                &gone, [&] { ++runs; }, 5);
        }
        delete busy;
        QTest::qWait(40);
        QCOMPARE(runs, 2);
    }
};

QTEST_GUILESS_MAIN(TestOfflineRemoval)
#include "tst_offlineremoval.moc"
