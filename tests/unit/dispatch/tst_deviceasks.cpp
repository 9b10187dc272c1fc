// What the program asked of each device, kept in that device's own account: one device asking
// much, losing answers or going never ends what another device still owes.

#include "core/askedreplies.h"
#include "core/deviceasks.h"
#include "core/deviceports.h"
#include "core/pendingdevicereplies.h"
#include "waitlimits.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

const uint32_t kX = 0xc000020a;      // 192.0.2.10
const uint32_t kY = 0xc000020b;      // 192.0.2.11
const uint32_t kFirst = 0x0a010000; // the crowd of other devices
constexpr int kDevices = 1100;
constexpr int kKinds = 24;

QByteArray text(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// As the send path notes every datagram it sends.
void send(uint32_t ip, const QJsonObject &request)
{
    const QByteArray datagram = text(request);
    PendingDeviceReplies::noteSent(datagram, ip);
    AskedReplies::noteSent(datagram, ip, DevicePorts::kSettings);
}

QJsonObject rename(const char *ops, int id, const QString &name)
{
    QJsonObject o{{"ops", ops}, {"name", name}};
    if (id >= 0)
        o.insert(QLatin1String("id"), QString::number(id));
    return o;
}

QJsonObject channelRename(int kind, const QString &name)
{
    return rename(kind % 2 ? "setChNameTx" : "setChNameRx", kind / 2, name);
}

QString crowdName(int device, int kind)
{
    return QStringLiteral("n%1-%2").arg(device).arg(kind);
}

// The answer as the receive path sees it: first whether the address owes it, then its value.
std::optional<QString> answer(uint32_t ip, QJsonObject reply)
{
    reply.insert(QLatin1String("result"), QStringLiteral("succ"));
    if (!AskedReplies::take(ip, reply.value(QLatin1String("ops")).toString()))
        return std::nullopt;
    return PendingDeviceReplies::take(ip, reply);
}

void sendToCrowd()
{
    for (int d = 0; d < kDevices; ++d)
        for (int k = 0; k < kKinds; ++k)
            send(kFirst + uint32_t(d), channelRename(k, crowdName(d, k)));
}

// How many of the crowd's answers were taken with their own value (the device forgotten skipped).
int crowdAnswered(uint32_t skip)
{
    int taken = 0;
    for (int d = 0; d < kDevices; ++d) {
        if (kFirst + uint32_t(d) == skip)
            continue;
        for (int k = 0; k < kKinds; ++k)
            taken += answer(kFirst + uint32_t(d), channelRename(k, crowdName(d, k))) == crowdName(d, k);
    }
    return taken;
}

} // namespace

class TestDeviceAsks : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        AskedReplies::clear();
        PendingDeviceReplies::clear();
    }

    void cleanup()
    {
        AskedReplies::clear();
        PendingDeviceReplies::clear();
    }

    void eachDeviceItsOwnAccount_data()
    {
        QTest::addColumn<QString>("scenario");
        // One rename owed at X, then every device of a crowd asked 24 renames at once and
        // answering them: X's late answer is still taken.
        QTest::newRow("late rename outlives a crowd's requests") << QStringLiteral("late");
        // Y loses the answers to thousands of renames: X's replaced values stay, so its older
        // answers are told as older, and no read of its name is wanted.
        QTest::newRow("another device's lost answers") << QStringLiteral("lost");
        // A device going ends its own waits and owed answers only.
        QTest::newRow("forgetting one device") << QStringLiteral("forget");
        // Past the bound on devices, those that owe nothing give way before one still owed.
        QTest::newRow("a device still owed outlasts idle ones") << QStringLiteral("idle");
    }

    void eachDeviceItsOwnAccount()
    {
        QFETCH(QString, scenario);
        if (scenario == QLatin1String("late")) {
            send(kX, rename("setDevName", -1, QStringLiteral("Late")));
            sendToCrowd();
            const int crowd = crowdAnswered(0);
            QCOMPARE(answer(kX, rename("setDevName", -1, QStringLiteral("Late"))), std::optional<QString>("Late"));
            QCOMPARE(crowd, kDevices * kKinds);
        } else if (scenario == QLatin1String("lost")) {
            for (const char *name : {"A", "B", "C"})
                send(kX, rename("setDevName", -1, QString::fromLatin1(name)));
            for (int i = 0; i < 5000; ++i)
                send(kY, rename("setDevName", -1, QStringLiteral("y%1").arg(i)));
            QCOMPARE(answer(kX, rename("setDevName", -1, QStringLiteral("A"))), std::nullopt);
            QVERIFY(!PendingDeviceReplies::nameReadWanted(kX));
            QCOMPARE(answer(kX, rename("setDevName", -1, QStringLiteral("B"))), std::nullopt);
            QVERIFY(!PendingDeviceReplies::nameReadWanted(kX));
            QCOMPARE(answer(kX, rename("setDevName", -1, QStringLiteral("C"))), std::optional<QString>("C"));
            // Y's own bound still holds: its oldest values were forgotten, its name is read.
            QCOMPARE(answer(kY, rename("setDevName", -1, QStringLiteral("y0"))), std::nullopt);
            QVERIFY(PendingDeviceReplies::nameReadWanted(kY));
        } else if (scenario == QLatin1String("forget")) {
            const uint32_t gone = kFirst + kDevices / 2;
            send(kX, rename("setDevName", -1, QStringLiteral("Stays")));
            send(kX, QJsonObject{{"ops", "setUcastRx"}});
            send(gone, QJsonObject{{"ops", "setUcastRx"}});
            sendToCrowd();
            AskedReplies::forgetAddress(gone);
            PendingDeviceReplies::forgetDevice(gone);
            for (int k = 0; k < kKinds; ++k) {
                QVERIFY(!AskedReplies::take(gone, QLatin1String(k % 2 ? "setChNameTx" : "setChNameRx")));
                QCOMPARE(PendingDeviceReplies::take(gone, channelRename(k, crowdName(kDevices / 2, k))),
                         std::nullopt);
            }
            QVERIFY(!PendingDeviceReplies::takeRouteAnswer(gone, QStringLiteral("setUcastRx")));
            QCOMPARE(crowdAnswered(gone), (kDevices - 1) * kKinds);
            QVERIFY(PendingDeviceReplies::takeRouteAnswer(kX, QStringLiteral("setUcastRx")));
            QCOMPARE(answer(kX, rename("setDevName", -1, QStringLiteral("Stays"))), std::optional<QString>("Stays"));
        } else if (scenario == QLatin1String("idle")) {
            send(kX, rename("setDevName", -1, QStringLiteral("Late")));
            for (uint32_t d = 0; d < 5000; ++d) {
                send(kFirst + d, QJsonObject{{"ops", "getVersion"}});
                QVERIFY(AskedReplies::take(kFirst + d, QStringLiteral("getVersion")));
            }
            QVERIFY(DeviceAsks::addressCount() <= DeviceAsks::kMaxAddresses);
            QCOMPARE(answer(kX, rename("setDevName", -1, QStringLiteral("Late"))), std::optional<QString>("Late"));
        }
    }

    // A "setIp" is answered from the device's new address: its wait is by device id and outlives
    // the old address's account (forgotten when the device moves); a refusal leaves it, a "succ"
    // ends it. The waits are bounded; the newest stays.
    void setIpWaitsOutliveTheAddress()
    {
        DeviceAsks::clear();
        DeviceAsks::expectSetIp(QStringLiteral("D2"));
        send(kX, rename("setDevName", -1, QStringLiteral("x")));
        DeviceAsks::forgetAddress(kX);
        DeviceAsks::clear(DeviceAsks::Part(DeviceAsks::Owed | DeviceAsks::Waits | DeviceAsks::NamePages));
        QVERIFY(DeviceAsks::takeSetIp(QStringLiteral("D2"), false));
        QVERIFY(DeviceAsks::takeSetIp(QStringLiteral("D2"), true));
        QVERIFY(!DeviceAsks::takeSetIp(QStringLiteral("D2"), true));
        QVERIFY(!DeviceAsks::takeSetIp(QString(), true));

        const int many = DeviceAsks::kMaxSetIpWaits + 100;
        for (int i = 0; i < many; ++i)
            DeviceAsks::expectSetIp(QStringLiteral("M%1").arg(i), WaitLimits::generousMs());
        QVERIFY(DeviceAsks::setIpWaitCount() <= DeviceAsks::kMaxSetIpWaits);
        QVERIFY(DeviceAsks::takeSetIp(QStringLiteral("M%1").arg(many - 1), true));
        DeviceAsks::clear();
    }
};

QTEST_GUILESS_MAIN(TestDeviceAsks)
#include "tst_deviceasks.moc"
