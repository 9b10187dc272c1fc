// How long a wait for a device's answer lasts: while the device is the one it asked, at the
// address it had; it ends when the device goes or moves, and with it what was asked at its
// addresses.

#include "core/askedreplies.h"
#include "core/deviceeventhandler.h"
#include "core/deviceports.h"
#include "core/deviceregistry.h"
#include "core/devicewaitscope.h"
#include "core/pendingdevicereplies.h"
#include "dispatchfixture.h"

#include <QtTest>

namespace {

const QString kDev = QStringLiteral("D1");
const QString kDevIp = QStringLiteral("192.0.2.10");
const QString kOtherIp = QStringLiteral("192.0.2.11");

void setCompanion(const QString &devId, uint32_t ip)
{
    QWriteLocker locker(&g_deviceRegistry->lock);
    g_deviceRegistry->companionIpMap.insert(devId, ip);
}

// The registry sees the device at another address (a move the event path has not reported).
void readdress(const QString &devId, uint32_t ip)
{
    QVERIFY(updateDevDetail(devId, [ip](s_dev_detail &d) { d.ip = ip; }));
}

} // namespace

class TestDeviceWaitScope : public QObject
{
    Q_OBJECT

private:
    DispatchFixture *m_fixture = nullptr;

private slots:
    void init()
    {
        m_fixture = new DispatchFixture;
        DispatchFixture::addDevice(kDev, kDevIp);
        DispatchFixture::addDevice(QStringLiteral("D2"), kOtherIp);
        setCompanion(kDev, ipOf("192.0.2.200"));
    }

    void cleanup() { delete m_fixture; }

    void lifeFollowsTheDevice_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("nothing happened") << QString();
        QTest::newRow("after gone") << QStringLiteral("gone");
        QTest::newRow("after gone and back") << QStringLiteral("gone and back");
        QTest::newRow("after moved") << QStringLiteral("moved");
        QTest::newRow("moved, not reported yet") << QStringLiteral("readdressed");
        QTest::newRow("another device went") << QStringLiteral("other gone");
    }

    void lifeFollowsTheDevice()
    {
        QFETCH(QString, event);
        DeviceWaitScope *scope = deviceWaitScope();
        const DeviceWaitScope::Token token = scope->open(kDev);
        QVERIFY(!token.isNull());
        QVERIFY(scope->alive(token));

        QSignalSpy ended(scope, &DeviceWaitScope::signal_waitsEnded);
        if (event == QLatin1String("gone")) {
            QVERIFY(DeviceEventHandler::removeDevice(kDev));
        } else if (event == QLatin1String("gone and back")) {
            QVERIFY(DeviceEventHandler::removeDevice(kDev));
            DispatchFixture::addDevice(kDev, kDevIp);
        } else if (event == QLatin1String("moved")) {
            readdress(kDev, ipOf("192.0.2.12"));
            scope->deviceMoved(kDev, ipOf("192.0.2.10"), ipOf("192.0.2.12"));
            // Back at its first address: still a move for what was asked before.
            readdress(kDev, ipOf("192.0.2.10"));
        } else if (event == QLatin1String("readdressed")) {
            readdress(kDev, ipOf("192.0.2.12"));
        } else if (event == QLatin1String("other gone")) {
            QVERIFY(DeviceEventHandler::removeDevice(QStringLiteral("D2")));
        }
        // The owners are told at once, and only of their own device.
        const bool told = event == QLatin1String("gone") || event == QLatin1String("gone and back") ||
                          event == QLatin1String("moved");
        QCOMPARE(scope->alive(token), !told && event != QLatin1String("readdressed"));
        QCOMPARE(ended.count(), told || event == QLatin1String("other gone") ? 1 : 0);
        if (!ended.isEmpty())
            QCOMPARE(ended.first().first().toString(),
                     event == QLatin1String("other gone") ? QStringLiteral("D2") : kDev);
        // A wait begun now is the device as it is.
        if (event != QLatin1String("gone"))
            QVERIFY(scope->alive(scope->open(kDev)));
    }

    void noTokenForAnAbsentDevice()
    {
        QVERIFY(deviceWaitScope()->open(QStringLiteral("NOPE")).isNull());
        QVERIFY(deviceWaitScope()->open(QString()).isNull());
        QVERIFY(!deviceWaitScope()->alive(DeviceWaitScope::Token()));
    }

    // Ids that come and go by the thousand leave nothing behind; the waits still open stay
    // alive or dead as their device did, however often the table is swept meanwhile.
    void bookkeepingFollowsOpenWaits()
    {
        DeviceWaitScope *scope = deviceWaitScope();
        const DeviceWaitScope::Token kept = scope->open(kDev);
        const DeviceWaitScope::Token ended = scope->open(QStringLiteral("D2"));
        QVERIFY(!kept.isNull() && !ended.isNull());
        QVERIFY(DeviceEventHandler::removeDevice(QStringLiteral("D2")));
        for (int i = 0; i < 20000; ++i) {
            const QString id = QStringLiteral("FLOOD-%1").arg(i);
            scope->deviceGone(id);
            scope->deviceMoved(id, ipOf("192.0.2.20"), ipOf("192.0.2.21"));
            if (i % 100 == 0) {
                // A wait opened and dropped again, now and then after its device came back.
                DispatchFixture::addDevice(QStringLiteral("D2"), kOtherIp);
                QVERIFY(scope->alive(scope->open(QStringLiteral("D2"))));
                QVERIFY(DeviceEventHandler::removeDevice(QStringLiteral("D2")));
            }
        }
        QVERIFY2(scope->tracked() <= 2, qPrintable(QString::number(scope->tracked())));
        QVERIFY(scope->alive(kept));
        QVERIFY(!scope->alive(ended));
        DispatchFixture::addDevice(QStringLiteral("D2"), kOtherIp);
        QVERIFY(!scope->alive(ended)); // back at the same address: still a departure for it
        const DeviceWaitScope::Token fresh = scope->open(QStringLiteral("D2"));
        QVERIFY(scope->alive(fresh));
        QVERIFY(scope->alive(kept));
        scope->deviceMoved(kDev, ipOf("192.0.2.10"), ipOf("192.0.2.12"));
        QVERIFY(!scope->alive(kept));
        QVERIFY(scope->alive(fresh));
    }

    // The program-wide waits for the old address end with the move: a "succ" from whatever
    // answers there later changes nothing.
    void moveEndsTheProgramWaitsOfTheOldAddress()
    {
        PendingDeviceReplies::noteRequest(ipOf("192.0.2.10"),
                                          QJsonObject{{"ops", "setDevName"}, {"name", "Moved"}});
        PendingDeviceReplies::noteRequest(ipOf("192.0.2.11"),
                                          QJsonObject{{"ops", "setDevName"}, {"name", "Stays"}});
        deviceWaitScope()->deviceMoved(kDev, ipOf("192.0.2.10"), ipOf("192.0.2.12"));
        const QJsonObject moved{{"ops", "setDevName"}, {"result", "succ"}, {"name", "Moved"}};
        const QJsonObject stays{{"ops", "setDevName"}, {"result", "succ"}, {"name", "Stays"}};
        QVERIFY(!PendingDeviceReplies::take(ipOf("192.0.2.10"), moved));
        QVERIFY(PendingDeviceReplies::take(ipOf("192.0.2.11"), stays));
    }

    // A device that goes owes nothing at its address nor at its companion board's; others still do.
    void goneEndsWhatWasAskedAtItsAddresses()
    {
        const QByteArray poll = R"({"ops":"getDebugInfo"})";
        for (const char *ip : {"192.0.2.10", "192.0.2.200", "192.0.2.11"}) {
            AskedReplies::noteSent(poll, ipOf(ip), DevicePorts::kSettings);
            PendingDeviceReplies::noteRequest(ipOf(ip), QJsonObject{{"ops", "setUcastRx"}});
        }
        deviceWaitScope()->deviceGone(kDev, ipOf("192.0.2.10"), ipOf("192.0.2.200"));
        for (const char *ip : {"192.0.2.10", "192.0.2.200", "192.0.2.11"}) {
            const bool stays = qstrcmp(ip, "192.0.2.11") == 0;
            QCOMPARE(AskedReplies::take(ipOf(ip), QStringLiteral("getDebugInfo")), stays);
            QCOMPARE(PendingDeviceReplies::takeRouteAnswer(ipOf(ip), QStringLiteral("setUcastRx")), stays);
        }
    }
};

QTEST_GUILESS_MAIN(TestDeviceWaitScope)
#include "tst_devicewaitscope.moc"
