// Which local adapters the controller may choose.

#include "core/adapterlist.h"

#include <QtTest>

// The interface rules are checked with made-up names, flags and types, so those rows do not depend
// on the machine. Only the loop over usableAdapters reads the real system, and it passes trivially
// when that list is empty.
class TestAdapterList : public QObject
{
    Q_OBJECT

private slots:
    void interfaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("human");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("usable");
        // Both flags are needed: the rows "down" and "not running" each leave out one of them and
        // expect a refusal.
        const int upRunning = QNetworkInterface::IsUp | QNetworkInterface::IsRunning;
        const int eth = QNetworkInterface::Ethernet;
        QTest::newRow("ethernet") << "eth0"
                                  << "eth0" << upRunning << eth << true;
        QTest::newRow("bed side") << "tl0"
                                  << "tl0" << upRunning << eth << true;
        QTest::newRow("down") << "eth1"
                              << "eth1" << int(QNetworkInterface::IsUp) << eth << false;
        QTest::newRow("not running") << "eth2"
                                     << "eth2" << int(QNetworkInterface::IsRunning) << eth << false;
        // Up, running and with an unremarkable name in both columns but for the type, which is not
        // Ethernet here.
        QTest::newRow("virtual type") << "tun0"
                                      << "tun0" << upRunning << int(QNetworkInterface::Virtual) << false;
        QTest::newRow("VMware") << "vmnet8"
                                << "VMware Network Adapter VMnet8" << upRunning << eth << false;
        // The system name "x" gives nothing away, so the refusal has to come from the
        // human-readable name.
        QTest::newRow("vEthernet") << "x"
                                   << "vEthernet (WSL)" << upRunning << eth << false;
        QTest::newRow("docker0") << "docker0"
                                 << "docker0" << upRunning << eth << false;
        QTest::newRow("docker bridge") << "br-3f2a"
                                       << "br-3f2a" << upRunning << eth << false;
        QTest::newRow("libvirt") << "virbr0"
                                 << "virbr0" << upRunning << eth << false;
        QTest::newRow("veth") << "veth12ab"
                              << "veth12ab" << upRunning << eth << false;
        // The counterpart of br-3f2a: a name that merely starts with "br" must stay usable.
        QTest::newRow("bridge named otherwise") << "br0"
                                                << "br0" << upRunning << eth << true;
    }

    void interfaces()
    {
        QFETCH(QString, name);
        QFETCH(QString, human);
        QFETCH(int, flags);
        QFETCH(int, type);
        QFETCH(bool, usable);
        // The table carries flags and type as plain int, so they are turned back into Qt's types
        // here.
        QCOMPARE(AdapterList::isUsableInterface(name, human, QNetworkInterface::InterfaceFlags(flags),
                                                QNetworkInterface::InterfaceType(type)),
                 usable);
    }

    void addresses()
    {
        QVERIFY(AdapterList::isUsableAddress(QHostAddress(QStringLiteral("192.0.2.1"))));
        QVERIFY(!AdapterList::isUsableAddress(QHostAddress(QStringLiteral("127.0.0.1"))));
        QVERIFY(!AdapterList::isUsableAddress(QHostAddress(QStringLiteral("127.1.2.3"))));
        // An IPv6 link-local address does not count as usable.
        QVERIFY(!AdapterList::isUsableAddress(QHostAddress(QStringLiteral("fe80::1"))));
        // Nothing the system lists on the loopback interface counts.
        for (const s_local_adapter &a : AdapterList::usableAdapters())
            QVERIFY2(!a.ip.startsWith(QLatin1String("127.")), qPrintable(a.ip));
    }

    void equality()
    {
        const s_local_adapter a{QStringLiteral("192.0.2.1"), QStringLiteral("eth0")};
        // The trailing space is deliberate: b and b2 differ in nothing else.
        const s_local_adapter b{QStringLiteral("192.0.2.2 "), QStringLiteral("eth0")};
        const s_local_adapter b2{QStringLiteral("192.0.2.2"), QStringLiteral("eth0")};
        QVERIFY(AdapterList::sameAdapters({}, {}));
        // Holds only if the order of the lists and the space around an address are both ignored.
        QVERIFY(AdapterList::sameAdapters({a, b}, {b2, a}));
        // A list that is merely contained in the other is not the same.
        QVERIFY(!AdapterList::sameAdapters({a}, {a, b}));
        // Same address, but the adapter name is compared with its case.
        QVERIFY(!AdapterList::sameAdapters({a}, {s_local_adapter{a.ip, QStringLiteral("ETH0")}}));
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestAdapterList)
#include "tst_adapterlist.moc"
