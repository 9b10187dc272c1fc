// The registry of online devices and the device events that keep it in step with the library.

#include "core/appmode.h"
#include "core/deviceeventhandler.h"
#include "core/deviceregistry.h"
#include "core/startupqueries.h"
#include "dispatchfixture.h"
#include "pvo_lib/DevManager.h"
#include "pvo_lib/libhooks.h"

#include <QElapsedTimer>
#include <QtTest>

class TestDeviceRegistry : public QObject
{
    Q_OBJECT

private:
    DispatchFixture *m_fixture = nullptr;

    static QStringList names()
    {
        QStringList list;
        for (const s_dev_detail &d : g_deviceRegistry->devDetailListCopy())
            list << d.devId + QLatin1Char(':') + d.name;
        return list;
    }

    static s_dev_detail named(const QString &devId, const QString &name)
    {
        s_dev_detail d;
        d.devId = devId;
        d.name = name;
        return d;
    }

private slots:
    void init() { m_fixture = new DispatchFixture; }
    void cleanup()
    {
        g_hiddenFeatureFlag = 0;
        delete m_fixture;
    }

    void lookups()
    {
        const s_dev_detail none = getDevDetail(QString());
        QVERIFY(none.devId.isEmpty());
        QCOMPARE(none.ip, 0u);
        QCOMPARE(none.ptpPriority, -1);
        QCOMPARE(none.ptpDomain, -1);
        QCOMPARE(none.ptpDscp, -1);
        QCOMPARE(none.dscp, -1);

        g_deviceRegistry->insertDevDetail(named(QStringLiteral("A"), QStringLiteral("first")));
        g_deviceRegistry->insertDevDetail(named(QStringLiteral("A"), QStringLiteral("second")));
        QCOMPARE(getDevDetail(QStringLiteral("A")).name, QStringLiteral("first"));
        QCOMPARE(getDevDetail(QStringLiteral("a")).devId, QString());
        QVERIFY(updateDevDetail(QStringLiteral("A"), [](s_dev_detail &d) { d.port = 5; }));
        QCOMPARE(g_deviceRegistry->devDetailListCopy().at(0).port, 5);
        QCOMPARE(g_deviceRegistry->devDetailListCopy().at(1).port, 0);
        bool ran = false;
        QVERIFY(!updateDevDetail(QStringLiteral("B"), [&ran](s_dev_detail &) { ran = true; }));
        QVERIFY(!ran);
        QVERIFY_EXCEPTION_THROWN(updateDevDetail(QStringLiteral("A"), nullptr), std::bad_function_call);
        // The lock is free again after the failed update.
        QCOMPARE(getDevDetail(QStringLiteral("A")).port, 5);
    }

    void keepsNameOrder()
    {
        for (const char *n : {"m", "B", "a", "m", "Z"})
            g_deviceRegistry->insertDevDetail(
                named(QLatin1String(n) + QStringLiteral("-id"), QLatin1String(n)));
        g_deviceRegistry->insertDevDetail(named(QStringLiteral("late"), QStringLiteral("m")));
        QCOMPARE(names(),
                 (QStringList{QStringLiteral("B-id:B"), QStringLiteral("Z-id:Z"), QStringLiteral("a-id:a"),
                              QStringLiteral("late:m"), QStringLiteral("m-id:m"), QStringLiteral("m-id:m")}));
        QVERIFY(g_deviceRegistry->removeDevDetail(QStringLiteral("m-id")));
        QCOMPARE(names().size(), 5);
        QVERIFY(!g_deviceRegistry->removeDevDetail(QStringLiteral("none")));
    }

    void listEntries()
    {
        QStringList list{QStringLiteral("a"), QStringLiteral("b")};
        QVERIFY(!setListEntry(list, 2, QStringLiteral("x")));
        QVERIFY(!setListEntry(list, -1, QStringLiteral("x")));
        QVERIFY(setListEntry(list, 1, QStringLiteral("x")));
        QCOMPARE(list, (QStringList{QStringLiteral("a"), QStringLiteral("x")}));
        s_dev_detail d;
        d.txChNameList = QStringList{QStringLiteral("t0"), QStringLiteral("t1")};
        setTxChNamesFromArr(QJsonArray{QJsonObject{{"id", "1"}, {"name", "T"}},
                                       QJsonObject{{"id", "9"}, {"name", "N"}},
                                       QJsonObject{{"id", 0}, {"name", "Z"}}},
                            d);
        QCOMPARE(d.txChNameList, (QStringList{QStringLiteral("Z"), QStringLiteral("T")}));
    }

    void macAddresses_data()
    {
        QTest::addColumn<QString>("clockId");
        QTest::addColumn<QString>("mac");
        QTest::newRow("eight pairs") << " 00-1d-c1-ff-fe-12-34-56 "
                                     << "00:1d:c1:12:34:56";
        QTest::newRow("six pairs") << "00-1d-c1-12-34-56"
                                   << "00:1d:c1:12:34:56";
        QTest::newRow("empty") << ""
                               << "";
    }

    void macAddresses()
    {
        QFETCH(QString, clockId);
        QFETCH(QString, mac);
        QCOMPARE(DeviceEventHandler::macFromClockId(clockId), mac);
    }

    void newDeviceGetsDefaults()
    {
        DispatchFixture::announce(QStringLiteral("D1"), QStringLiteral("192.0.2.10"),
                                  QJsonObject{{"phyChNumRx", "3"}, {"phyChNumTx", "0"}, {"dscp", "34"}});
        QVERIFY(DeviceEventHandler::addDevice(QStringLiteral("D1")));
        const s_dev_detail d = getDevDetail(QStringLiteral("D1"));
        QCOMPARE(d.name, QStringLiteral("name-D1"));
        QCOMPARE(d.ip, ipOf("192.0.2.10"));
        QCOMPARE(d.port, 9998);
        QCOMPARE(d.sampleRate, 48000);
        QCOMPARE(d.sampleByteNum, 3);
        QCOMPARE(d.dscp, 34);
        QCOMPARE(d.model, QStringLiteral("kvr208"));
        QCOMPARE(d.devModel, QStringLiteral("kvr208"));
        QCOMPARE(d.macAddr, QStringLiteral("00:1d:c1:12:34:56"));
        QCOMPARE(d.rxChNameList.size(), 8);
        QCOMPARE(d.rxChNameList.first(), QStringLiteral("NetIn1"));
        QCOMPARE(d.txChNameList.last(), QStringLiteral("NetOut8"));
        QCOMPARE(d.phyRxChNameList, (QStringList{QStringLiteral("AnalogIn1"), QStringLiteral("AnalogIn2"),
                                                 QStringLiteral("AnalogIn3")}));
        QVERIFY(d.phyTxChNameList.isEmpty());
        QCOMPARE(d.rxPhyMuteArray, (QList<int>{0, 0, 0}));
        QCOMPARE(d.rxPhyGainList.size(), 3);
        QVERIFY(d.txPhyMuteArray.isEmpty());
        QVERIFY(d.micGainList.isEmpty());
        QCOMPARE(d.ptpPriority, -1);
    }

    void unitsAndUnknownDevicesAreNotAdded()
    {
        DispatchFixture::announce(QStringLiteral("QHB32-00AB"), QStringLiteral("192.0.2.20"));
        QVERIFY(!DeviceEventHandler::addDevice(QStringLiteral("QHB32-00AB")));
        QVERIFY(!DeviceEventHandler::addDevice(QStringLiteral("GONE")));
        QVERIFY(g_deviceRegistry->devDetailListCopy().isEmpty());
        g_hiddenFeatureFlag = 1;
        QVERIFY(DeviceEventHandler::addDevice(QStringLiteral("QHB32-00AB")));
    }

    // A second device on a registered address stays out and its library record expires.
    void sameAddressIsRefused()
    {
        DispatchFixture::announce(QStringLiteral("D1"), QStringLiteral("192.0.2.10"));
        QVERIFY(DeviceEventHandler::addDevice(QStringLiteral("D1")));
        DispatchFixture::announce(QStringLiteral("D2"), QStringLiteral("192.0.2.10"));
        QVERIFY(!DeviceEventHandler::addDevice(QStringLiteral("D2")));
        QCOMPARE(userCallLib_getDevById("D2")->ttl.load(), 0);
        QVERIFY(getDevDetail(QStringLiteral("D2")).devId.isEmpty());

        // Once the first is gone, the second is added when it announces again.
        QVERIFY(DeviceEventHandler::removeDevice(QStringLiteral("D1")));
        DispatchFixture::announce(QStringLiteral("D2"), QStringLiteral("192.0.2.10"));
        QVERIFY(DeviceEventHandler::addDevice(QStringLiteral("D2")));
    }

    void startupQueriesOneByOne()
    {
        QElapsedTimer clock;
        clock.start();
        QList<qint64> times;
        QList<SentDatagram> sent;
        setSendUdpHook([&](const char *data, int length, uint32_t ip, uint16_t port) {
            times << clock.elapsed();
            sent << SentDatagram{QString::fromUtf8(data, length), ip, port};
            return length;
        });
        DispatchFixture::announce(QStringLiteral("D1"), QStringLiteral("192.0.2.10"),
                                  QJsonObject{{"port", "12001"}});
        QVERIFY(DeviceEventHandler::addDevice(QStringLiteral("D1")));
        QCOMPARE(sent.size(), 0); // the first waits too
        QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 9, 3000);

        const QList<QPair<QString, int>> expected = {
            {R"({"ops":"getLock"})", 9995},
            {R"({"ops":"getLock","uiTag":"dspUiTag"})", 8999},
            {R"({"new":"","old":"","ops":"setPassword"})", 9994},
            {R"({"idStart":"0","ops":"getAllChNameRx"})", 12001},
            {R"({"ops":"getVersion"})", 9994},
            {R"({"ops":"getDebugInfo"})", 9994},
            {R"({"name":"customOemType","ops":"getOemData"})", 9994},
            {R"({"ops":"getIp"})", 9994},
            {R"({"ops":"getCustomStr"})", 12001},
        };
        for (int i = 0; i < 9; ++i) {
            QCOMPARE(sent.at(i).text, expected.at(i).first);
            QCOMPARE(int(sent.at(i).port), expected.at(i).second);
            QCOMPARE(sent.at(i).ip, ipOf("192.0.2.10"));
            QVERIFY2(
                times.at(i) - (i ? times.at(i - 1) : 0) >= StartupQueries::kGapMs,
                qPrintable(
                    QStringLiteral("query %1 after %2 ms").arg(i).arg(times.at(i) - times.value(i - 1))));
        }
        QTest::qWait(60);
        QCOMPARE(sent.size(), 9);
        setSendUdpHook(nullptr);
    }

    void updateDeviceDerivesTheMacAgain()
    {
        DispatchFixture::announce(QStringLiteral("D1"), QStringLiteral("192.0.2.10"));
        QVERIFY(!DeviceEventHandler::updateDevice(QStringLiteral("D1"))); // not registered yet
        QVERIFY(DeviceEventHandler::addDevice(QStringLiteral("D1")));
        DispatchFixture::announce(QStringLiteral("D1"), QStringLiteral("192.0.2.10"),
                                  QJsonObject{{"myClkId", "aa-bb-cc-ff-fe-dd-ee-01"}});
        QVERIFY(DeviceEventHandler::updateDevice(QStringLiteral("D1")));
        QCOMPARE(getDevDetail(QStringLiteral("D1")).macAddr, QStringLiteral("aa:bb:cc:dd:ee:01"));
    }

    void unitAddressesFollowTheLibrary()
    {
        DispatchFixture::addDevice(QStringLiteral("q128c32d-00AB"), QStringLiteral("192.0.2.10"));
        DispatchFixture::announce(QStringLiteral("QHB32-00AB"), QStringLiteral("192.0.2.21"),
                                  QJsonObject{{"chNumRx", "32"}, {"chNumTx", "16"}});
        DeviceEventHandler::refreshUnitAddresses();
        {
            QReadLocker locker(&g_deviceRegistry->lock);
            QCOMPARE(g_deviceRegistry->qhbUnitMap.value(QStringLiteral("q128c32d-00AB")).ip,
                     ipOf("192.0.2.21"));
            QCOMPARE(g_deviceRegistry->qhbUnitMap.value(QStringLiteral("q128c32d-00AB")).chNumRx, 32);
            QCOMPARE(g_deviceRegistry->qhbUnitMap.value(QStringLiteral("q128c32d-00AB")).chNumTx, 16);
            QVERIFY(!g_deviceRegistry->qhuUnitMap.contains(QStringLiteral("q128c32d-00AB")));
        }
        // The host moved to another address: its record follows the library.
        DispatchFixture::announce(QStringLiteral("q128c32d-00AB"), QStringLiteral("192.0.2.12"));
        DispatchFixture::clearLibrary();
        DispatchFixture::announce(QStringLiteral("q128c32d-00AB"), QStringLiteral("192.0.2.12"));
        DeviceEventHandler::refreshUnitAddresses();
        QCOMPARE(getDevDetail(QStringLiteral("q128c32d-00AB")).ip, ipOf("192.0.2.12"));
        QReadLocker locker(&g_deviceRegistry->lock);
        QVERIFY(!g_deviceRegistry->qhbUnitMap.contains(QStringLiteral("q128c32d-00AB")));
    }
};

QTEST_GUILESS_MAIN(TestDeviceRegistry)
#include "tst_deviceregistry.moc"
