// Where each device is: announcements from addresses over time, and where requests go meanwhile.

#include "core/deviceaccount.h"
#include "ipaddr.h"
#include "pvo_lib/DevManager.h"

#include <QtTest>

namespace {

uint32_t addr(const QString &last)
{
    return last == QLatin1String("-") ? 0 : ipStringToU32(qPrintable(QStringLiteral("192.0.2.") + last));
}

QString stateName(DeviceAccounts::State s)
{
    switch (s) {
    case DeviceAccounts::State::Heard:
        return QStringLiteral("heard");
    case DeviceAccounts::State::Questioned:
        return QStringLiteral("questioned");
    case DeviceAccounts::State::Disputed:
        return QStringLiteral("disputed");
    }
    return QString();
}

} // namespace

class TestDeviceAccount : public QObject
{
    Q_OBJECT

private slots:
    void init() { DeviceAccounts::clear(); }
    void cleanup() { DeviceAccounts::clear(); }

    // A script of lines, run in order:
    //   "<ms> <id> <last byte>"        id announces from 192.0.2.<last byte> at that time
    //   "ask <id> <last byte>"          we asked id to take that address (its IP settings)
    //   "? <id> <last byte or -> <state>" where requests to id go now (- none) and its state
    void addresses_data()
    {
        QTest::addColumn<QStringList>("script");

        QTest::newRow("two devices swap addresses")
            << QStringList{"0 A 14", "0 B 15", "1000 A 14", "1000 B 15",
                           // A first: B is no longer at .15, A is in question (it may be B at .14 now)
                           "1500 A 15", "? A - questioned", "? B - heard",
                           // B at .14: A is no longer there; it was just heard at .15, now free
                           "1600 B 14", "? A 15 heard", "? B 14 heard", "2500 A 15", "2600 B 14",
                           "? A 15 heard", "? B 14 heard"};
        QTest::newRow("a newcomer at a switched-off device's address")
            << QStringList{"0 A 14", "1000 A 14", "4000 B 14", "? A - heard", "? B 14 heard",
                           // The first one comes back elsewhere.
                           "9000 A 20", "? A 20 heard"};
        QTest::newRow("a newcomer where the holder still announces")
            << QStringList{"0 A 14", "1000 A 14", "1500 B 14", "? A - heard", "? B 14 heard"};
        QTest::newRow("another host names a device that still announces")
            << QStringList{"0 A 14", "1000 A 14", "1200 A 22", "? A - questioned", "2000 A 14", "? A 14 disputed",
                           "2200 A 22", "3000 A 14", "3200 A 22", "? A 14 disputed",
                           // The other host stops: the dispute ends once it has been silent a while.
                           "12000 A 14", "? A 14 heard"};
        QTest::newRow("a device moves to a free address")
            << QStringList{"0 A 14", "1000 A 14", "2000 A 14", "2500 A 30", "? A - questioned", "3500 A 30",
                           "? A - questioned", "4600 A 30", "? A 30 heard"};
        QTest::newRow("renumbering a range, each onto the address the one before left")
            << QStringList{"0 D1 10", "0 D2 11", "0 D3 12", "1000 D1 10", "1000 D2 11", "1000 D3 12",
                           "ask D1 20", "ask D2 10", "ask D3 11", "1500 D1 20", "1600 D2 10", "1700 D3 11",
                           "? D1 20 heard", "? D2 10 heard", "? D3 11 heard"};
        QTest::newRow("renumbered by hand, the last waits for its old address to fall silent")
            << QStringList{"0 D1 10", "0 D2 11", "1000 D1 10", "1000 D2 11", "1500 D1 20", "1600 D2 10",
                           "? D1 20 heard", "? D2 - questioned", "2600 D2 10", "? D2 - questioned", "3600 D2 10",
                           "? D2 10 heard"};
        QTest::newRow("another host takes the record while the device restarts, and gives it back")
            << QStringList{"0 A 14", "1000 A 14", "1500 A 22", "? A - questioned", "5000 A 22", "? A 22 heard",
                           "19500 A 22", "20000 A 14", "? A 14 disputed", "20500 A 22", "? A 14 disputed"};
        QTest::newRow("the other address taken by another device ends the question")
            << QStringList{"0 A 14", "1000 A 14", "1200 A 22", "? A - questioned", "1300 C 22", "? A 14 heard",
                           "? C 22 heard"};
        QTest::newRow("announcements on both groups are not a period")
            << QStringList{"0 A 14", "5 A 14", "1000 A 14", "1005 A 14", "2000 A 14", "2005 A 14", "2100 A 30",
                           "3900 A 30", "? A - questioned", "4600 A 30", "? A 30 heard"};
        QTest::newRow("the clock wraps")
            << QStringList{"2147483000 A 14", "-2147483296 A 14", "-2147482500 A 22", "? A - questioned",
                           "-2147478000 A 22", "? A 22 heard"};
    }

    void addresses()
    {
        QFETCH(QStringList, script);
        for (const QString &line : qAsConst(script)) {
            const QStringList w = line.split(QLatin1Char(' '));
            if (w.at(0) == QLatin1String("?")) {
                QCOMPARE(QString::fromLatin1(ipToText(DeviceAccounts::sendAddress(w.at(1)))) + QLatin1Char(' ') +
                             stateName(DeviceAccounts::state(w.at(1))),
                         QString::fromLatin1(ipToText(addr(w.at(2)))) + QLatin1Char(' ') + w.at(3));
            } else if (w.at(0) == QLatin1String("ask")) {
                DeviceAccounts::expectMove(w.at(1), addr(w.at(2)));
            } else {
                DeviceAccounts::heard(w.at(1), addr(w.at(2)), int32_t(w.at(0).toLongLong()));
            }
            // One device per address, always.
            for (const char *id : {"A", "B", "C", "D1", "D2", "D3"}) {
                const uint32_t held = DeviceAccounts::heldAddress(QString::fromLatin1(id));
                if (held != 0)
                    QCOMPARE(DeviceAccounts::holderOf(held), QString::fromLatin1(id));
            }
        }
    }

    // What an announcement tells the library to do about other devices.
    void othersAreTold()
    {
        DeviceAccounts::heard(QStringLiteral("A"), addr("14"), 0);
        DeviceAccounts::heard(QStringLiteral("B"), addr("15"), 0);
        DeviceAccounts::Verdict v = DeviceAccounts::heard(QStringLiteral("A"), addr("15"), 1000);
        QVERIFY(!v.taken);
        QVERIFY(v.stateChanged);
        QCOMPARE(v.others.size(), 1);
        QCOMPARE(v.others.at(0).devId, QStringLiteral("B"));
        QCOMPARE(v.others.at(0).from, addr("15"));
        QCOMPARE(v.others.at(0).to, 0u);

        v = DeviceAccounts::heard(QStringLiteral("B"), addr("14"), 1100);
        QVERIFY(v.taken);
        QCOMPARE(v.others.size(), 1);
        QCOMPARE(v.others.at(0).devId, QStringLiteral("A"));
        QCOMPARE(v.others.at(0).from, addr("14"));
        QCOMPARE(v.others.at(0).to, addr("15"));

        DeviceAccounts::forget(QStringLiteral("A"));
        QVERIFY(DeviceAccounts::holderOf(addr("15")).isEmpty());
        uint32_t to = 1;
        QVERIFY(!DeviceAccounts::lookUp(QStringLiteral("A"), &to));
        QVERIFY(DeviceAccounts::lookUp(QStringLiteral("B"), &to));
        QCOMPARE(to, addr("14"));
    }

    void moveAfter_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<bool>("disputed");
        QTest::addColumn<int>("ms");
        QTest::newRow("unknown") << 0 << false << 8000;
        QTest::newRow("one second") << 1000 << false << 2500;
        QTest::newRow("two seconds") << 2000 << false << 4500;
        QTest::newRow("fast") << 300 << false << 1500;
        QTest::newRow("slow") << 5000 << false << 8000;
        QTest::newRow("in dispute") << 1000 << true << 8000;
        QTest::newRow("past any period") << 2000000000 << false << 8000;
    }

    void moveAfter()
    {
        QFETCH(int, period);
        QFETCH(bool, disputed);
        QFETCH(int, ms);
        QCOMPARE(DeviceAccounts::moveAfterMs(period, disputed), ms);
    }
};

QTEST_GUILESS_MAIN(TestDeviceAccount)
#include "tst_deviceaccount.moc"
