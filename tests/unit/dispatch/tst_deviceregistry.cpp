// The registry of online devices and the device events that keep it in step with the library.

#include "core/appmode.h"
#include "core/coreevents.h"
#include "core/deviceaddress.h"
#include "core/deviceeventhandler.h"
#include "core/deviceregistry.h"
#include "core/pendingdevicereplies.h"
#include "core/startupqueries.h"
#include "dispatchfixture.h"
#include "pvo_lib/DevManager.h"
#include "pvo_lib/libhooks.h"
#include "waitlimits.h"

#include <QElapsedTimer>
#include <QtTest>

// Runs device and stream events through the handlers and checks what ends up in the registry. Most
// tests announce devices or streams to the library through DispatchFixture, then call
// DeviceEventHandler themselves to bring the change into g_deviceRegistry, and read the records
// back. An announcement and its handling are separate steps, so a test can let the library get
// ahead of the registry and check how the two are brought together again. The registry and the
// library are global state, which is why each test runs inside its own fixture.
class TestDeviceRegistry : public QObject
{
    Q_OBJECT

private:
    // Owned by the test object and alive from init() to cleanup(). QtTest calls that pair around
    // every test function and every data row, so the rows of one test do not see each other's
    // devices either.
    DispatchFixture *m_fixture = nullptr;

    // Gives the registry as "id:name" strings in list order, so one comparison checks both the
    // sorting and which record stands where.
    static QStringList names()
    {
        QStringList list;
        for (const s_dev_detail &d : g_deviceRegistry->devDetailListCopy())
            list << d.devId + QLatin1Char(':') + d.name;
        return list;
    }

    // Fills in the id and name only. The other fields keep their defaults, which lookups() relies
    // on when it expects port 0 on a record nobody updated.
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
        // The flag is a global that one test sets to 1. It is reset here and not in that test
        // because a failed check returns from the test function at once, while cleanup() still
        // runs.
        g_hiddenFeatureFlag = 0;
        delete m_fixture;
    }

    // Readers under the shared lock never write the list: a copy held elsewhere (another
    // thread's) keeps sharing it, or other readers would see it change under them.
    void readersLeaveASharedListAlone()
    {
        s_dev_detail a = named(QStringLiteral("A"), QStringLiteral("first"));
        // This is 192.0.2.10. B is inserted without an address, so A is the only holder.
        a.ip = 0xC000020A;
        g_deviceRegistry->insertDevDetail(a);
        g_deviceRegistry->insertDevDetail(named(QStringLiteral("B"), QStringLiteral("second")));
        QList<s_dev_detail> held;
        {
            QReadLocker locker(&g_deviceRegistry->lock);
            // QList is implicitly shared: this assignment copies no records, and both lists use
            // one block of data until a non-const access to either makes it detach. The braces
            // release the lock before the readers below are called.
            held = g_deviceRegistry->devDetailList;
        }
        // The same question is asked of a taken and an untaken address, so the search over the
        // list runs once with a match and once to its end.
        QVERIFY(!DeviceAddress::isFreeFor(0xC000020A, QStringLiteral("B")));
        QVERIFY(DeviceAddress::isFreeFor(0xC000020B, QStringLiteral("B")));
        QCOMPARE(getDevDetail(QStringLiteral("A")).ip, 0xC000020Au);
        QReadLocker locker(&g_deviceRegistry->lock);
        // True only while both lists still use the same block. A reader that went through a
        // non-const begin() or operator[] would have detached the registry's list, and this check
        // would fail.
        QVERIFY(held.isSharedWith(g_deviceRegistry->devDetailList));
    }

    // Lookup and update by id at their edges: an empty id, two records with one id, a different
    // letter case, an unknown id and an update that throws.
    void lookups()
    {
        // A miss gives back a default record, not an error, so callers recognise it by the empty
        // devId. The -1 values keep "not known" apart from 0, which is a valid PTP domain and a
        // valid DSCP.
        const s_dev_detail none = getDevDetail(QString());
        QVERIFY(none.devId.isEmpty());
        QCOMPARE(none.ip, 0u);
        QCOMPARE(none.ptpPriority, -1);
        QCOMPARE(none.ptpDomain, -1);
        QCOMPARE(none.ptpDscp, -1);
        QCOMPARE(none.dscp, -1);

        g_deviceRegistry->insertDevDetail(named(QStringLiteral("A"), QStringLiteral("first")));
        // Inserting does not refuse an id that is already there. Both records stay, sorted by
        // name, so "first" is at index 0 and "second" at index 1, and lookups and updates by id
        // stop at index 0.
        g_deviceRegistry->insertDevDetail(named(QStringLiteral("A"), QStringLiteral("second")));
        QCOMPARE(getDevDetail(QStringLiteral("A")).name, QStringLiteral("first"));
        // Ids are compared with letter case, so "a" does not find "A".
        QCOMPARE(getDevDetail(QStringLiteral("a")).devId, QString());
        QVERIFY(updateDevDetail(QStringLiteral("A"), [](s_dev_detail &d) { d.port = 5; }));
        QCOMPARE(g_deviceRegistry->devDetailListCopy().at(0).port, 5);
        // The duplicate keeps its default port: an update changes the first match and not every
        // record with that id.
        QCOMPARE(g_deviceRegistry->devDetailListCopy().at(1).port, 0);
        bool ran = false;
        // For an unknown id the callback must not run at all, since there is no record to hand it.
        QVERIFY(!updateDevDetail(QStringLiteral("B"), [&ran](s_dev_detail &) { ran = true; }));
        QVERIFY(!ran);
        // The nullptr becomes an empty std::function, which throws when it is called. Whatever
        // lock the update holds has to be released during unwinding, or the lookup that follows
        // would block.
        QVERIFY_EXCEPTION_THROWN(updateDevDetail(QStringLiteral("A"), nullptr), std::bad_function_call);
        // The lock is free again after the failed update.
        QCOMPARE(getDevDetail(QStringLiteral("A")).port, 5);
    }

    // Records are kept sorted as they are inserted, and removal is by id.
    void keepsNameOrder()
    {
        // The order goes by character code, not by alphabet: capitals come before small letters,
        // giving B, Z, a, m. The two "m" entries also share the id "m-id", which the removal below
        // makes use of.
        for (const char *n : {"m", "B", "a", "m", "Z"})
            g_deviceRegistry->insertDevDetail(
                named(QLatin1String(n) + QStringLiteral("-id"), QLatin1String(n)));
        // An equal name is placed before those already there, so "late" lands ahead of both older
        // "m" records.
        g_deviceRegistry->insertDevDetail(named(QStringLiteral("late"), QStringLiteral("m")));
        QCOMPARE(names(),
                 (QStringList{QStringLiteral("B-id:B"), QStringLiteral("Z-id:Z"), QStringLiteral("a-id:a"),
                              QStringLiteral("late:m"), QStringLiteral("m-id:m"), QStringLiteral("m-id:m")}));
        // Two records carry this id but only one goes: six entries become five.
        QVERIFY(g_deviceRegistry->removeDevDetail(QStringLiteral("m-id")));
        QCOMPARE(names().size(), 5);
        QVERIFY(!g_deviceRegistry->removeDevDetail(QStringLiteral("none")));
    }

    // Writes to a name list by index must stay inside it: an index that does not fit is refused or
    // skipped, and the list never grows.
    void listEntries()
    {
        QStringList list{QStringLiteral("a"), QStringLiteral("b")};
        // Index 2 is one past the end of a two-entry list. It is refused and not treated as an
        // append.
        QVERIFY(!setListEntry(list, 2, QStringLiteral("x")));
        QVERIFY(!setListEntry(list, -1, QStringLiteral("x")));
        QVERIFY(setListEntry(list, 1, QStringLiteral("x")));
        QCOMPARE(list, (QStringList{QStringLiteral("a"), QStringLiteral("x")}));
        s_dev_detail d;
        d.txChNameList = QStringList{QStringLiteral("t0"), QStringLiteral("t1")};
        // The ids come as strings or as plain numbers, and both forms must work. Here "1" sets the
        // second entry, the number 0 sets the first, and "9" lies outside the two entries and is
        // ignored, leaving Z, T.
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
        // The eight-pair form is a 48-bit MAC widened to 64 bits by putting ff-fe in its middle,
        // so those two pairs are dropped: 00-1d-c1 and 12-34-56 remain. The spaces at both ends
        // check that the text is trimmed.
        QTest::newRow("eight pairs") << " 00-1d-c1-ff-fe-12-34-56 "
                                     << "00:1d:c1:12:34:56";
        // With six pairs there is nothing to drop, and only the separators change.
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

    // The record built for a new device: announced values are taken over, and the channel lists
    // are filled with numbered default names.
    void newDeviceGetsDefaults()
    {
        // The counts are sent as strings, and the two physical counts differ so that receive and
        // transmit cannot be mixed up unnoticed: 3 inputs and 0 outputs.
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
        // Default channel names count from 1, so eight channels run from NetIn1 to NetIn8 and from
        // NetOut1 to NetOut8.
        QCOMPARE(d.rxChNameList.first(), QStringLiteral("NetIn1"));
        QCOMPARE(d.txChNameList.last(), QStringLiteral("NetOut8"));
        QCOMPARE(d.phyRxChNameList, (QStringList{QStringLiteral("AnalogIn1"), QStringLiteral("AnalogIn2"),
                                                 QStringLiteral("AnalogIn3")}));
        QVERIFY(d.phyTxChNameList.isEmpty());
        // Mute and gain lists are sized by the physical count, so each has one entry per name in
        // phyRxChNameList. With a count of 0 the transmit side stays empty.
        QCOMPARE(d.rxPhyMuteArray, (QList<int>{0, 0, 0}));
        QCOMPARE(d.rxPhyGainList.size(), 3);
        QVERIFY(d.txPhyMuteArray.isEmpty());
        QVERIFY(d.micGainList.isEmpty());
        QCOMPARE(d.ptpPriority, -1);
    }

    // A new device's start-up queries leave one by one, the last ones late when the event loop
    // is busy. A swap of addresses meanwhile: the rest go to where the device is now, none to its
    // first address, which is the other device's.
    void startupQueriesFollowTheDevice()
    {
        // D2 is registered first so that the address D1 moves to later belongs to another known
        // device.
        DispatchFixture::addDevice(QStringLiteral("D2"), QStringLiteral("192.0.2.11"));
        DispatchFixture::announce(QStringLiteral("D1"), QStringLiteral("192.0.2.10"));
        QVERIFY(DeviceEventHandler::addDevice(QStringLiteral("D1")));
        // Waits for the first query to leave, so that the swap falls in the middle of the
        // sequence.
        QVERIFY(QTest::qWaitFor([this] { return !m_fixture->sent().isEmpty(); }, WaitLimits::generousMs()));
        const int before = m_fixture->sent().size();
        // If all the queries had already left, the checks after the swap would pass without
        // showing anything.
        QVERIFY(before < StartupQueries::queries(9998).size());
        // D2 claims D1's address first, and then D1 is heard at the one D2 gave up.
        DispatchFixture::announce(QStringLiteral("D2"), QStringLiteral("192.0.2.10"));
        DispatchFixture::announce(QStringLiteral("D1"), QStringLiteral("192.0.2.11"));
        QVERIFY(QTest::qWaitFor([] { return StartupQueries::inFlight() == 0; }, WaitLimits::generousMs()));
        const QList<SentDatagram> sent = m_fixture->sent();
        // The total is still exactly one set of queries, so the move neither dropped nor repeated
        // any.
        QCOMPARE(sent.size(), StartupQueries::queries(9998).size());
        // Starts at the first query sent after the swap, since the earlier ones rightly went to
        // 192.0.2.10.
        for (int i = before; i < sent.size(); ++i)
            QVERIFY2(sent.at(i).ip == ipOf("192.0.2.11"), qPrintable(sent.at(i).text));
    }

    // Huge announced counts stay within the library's tables, so the new record stays small.
    void hugeCountsStaySmall()
    {
        // This still fits a 32-bit int, whose largest value is 2147483647, so it parses as a valid
        // number and has to be limited by the code that uses it.
        const QString huge = QStringLiteral("2000000000");
        DispatchFixture::announce(
            QStringLiteral("D1"), QStringLiteral("192.0.2.10"),
            QJsonObject{{"chNumRx", huge}, {"chNumTx", huge}, {"phyChNumRx", huge}, {"phyChNumTx", huge}});
        QVERIFY(DeviceEventHandler::addDevice(QStringLiteral("D1")));
        const s_dev_detail d = getDevDetail(QStringLiteral("D1"));
        for (const int size : {d.rxChNameList.size(), d.txChNameList.size(), d.phyRxChNameList.size(),
                               d.phyTxChNameList.size(), d.rxPhyMuteArray.size(), d.rxPhyGainList.size(),
                               d.txPhyMuteArray.size(), d.txPhyGainList.size()})
            QCOMPARE(size, LIB_TABLE_SIZE);
        // The last name shows that numbering runs from 1 up to the limit itself, with no entry
        // lost at the end.
        QCOMPARE(d.phyTxChNameList.last(), QStringLiteral("AnalogOut4096"));
    }

    // The stream half of the device events: what a stream record holds, its place, its removal.
    void streamRecords_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("mono") << 1 << QStringList{"out1"};
        QTest::newRow("stereo") << 2 << QStringList{"out1", "out2"};
        QTest::newRow("eight") << 8
                               << QStringList{"out1", "out2", "out3", "out4", "out5", "out6", "out7", "out8"};
    }

    // Follows one stream from its announcement to its removal, using the arguments of the emitted
    // signals as input to the handlers.
    void streamRecords()
    {
        QFETCH(int, channels);
        QFETCH(QStringList, labels);
        // A spy records only what is emitted after its construction, so it has to exist before the
        // announcement.
        QSignalSpy added(coreEvents(), &CoreEvents::signal_send_addMcast);
        DispatchFixture::announceStream(QStringLiteral("Stage"), QStringLiteral("239.69.1.7"),
                                        QStringLiteral("192.0.2.10"), channels);
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first().first().toString(), QStringLiteral("239.69.1.7"));
        // The group is taken from the signal and not written out again, which also checks that
        // what the signal carries is enough to find the stream.
        QVERIFY(DeviceEventHandler::addStream(added.first().first().toString()));
        QList<s_mcast_stream> streams;
        {
            QReadLocker locker(&g_deviceRegistry->lock);
            // Copied under the lock so that the comparisons below run without holding it.
            streams = g_deviceRegistry->mcastStreamList;
        }
        QCOMPARE(streams.size(), 1);
        const s_mcast_stream &m = streams.first();
        QCOMPARE(m.name, QStringLiteral("Stage"));
        QCOMPARE(m.srcIp, ipOf("192.0.2.10"));
        QCOMPARE(m.dstIp, ipOf("239.69.1.7"));
        QCOMPARE(m.port, 5004);
        QCOMPARE(m.chNum, channels);
        QCOMPARE(m.sampleRate, 48000);
        // Only the start of the SDP is compared, as far as the origin line with the source
        // address. SDP lines end in CR LF.
        QVERIFY(m.sdp.startsWith(QStringLiteral("v=0\r\no=- 1 0 IN IP4 192.0.2.10\r\n")));
        QCOMPARE(m.chLabels, labels);

        // Gone from the library: "delMcast" names the group and the record leaves the registry.
        QSignalSpy removed(coreEvents(), &CoreEvents::signal_send_delMcast);
        DispatchFixture::clearLibrary();
        QCOMPARE(removed.size(), 1);
        // Removal goes by the group as a 32-bit number, while adding takes it as text, hence the
        // different type read from this signal.
        QVERIFY(DeviceEventHandler::removeStream(removed.first().first().value<uint32_t>()));
        QReadLocker locker(&g_deviceRegistry->lock);
        QVERIFY(g_deviceRegistry->mcastStreamList.isEmpty());
    }

    void streamsKeepNameOrder()
    {
        const QStringList names{"m", "B", "a", "m", "Z"};
        for (int i = 0; i < names.size(); ++i) {
            // The last number of the group is the announcement's position, from 1 to 5. It tells
            // the two streams named "m" apart in the result.
            const QString group = QStringLiteral("239.69.2.%1").arg(i + 1);
            DispatchFixture::announceStream(names.at(i), group, QStringLiteral("192.0.2.10"));
            QVERIFY(DeviceEventHandler::addStream(group));
        }
        QVERIFY(!DeviceEventHandler::addStream(QStringLiteral("239.69.2.99"))); // never announced
        QStringList order;
        {
            QReadLocker locker(&g_deviceRegistry->lock);
            for (const s_mcast_stream &m : g_deviceRegistry->mcastStreamList)
                order << m.name.trimmed() + QLatin1Char('@') + QString::number(m.dstIp & 0xff);
        }
        // Ascending by name; an equal name goes before the one already there.
        QCOMPARE(order, (QStringList{"B@2", "Z@5", "a@3", "m@4", "m@1"}));
        // Removing a group that has no record reports false.
        QVERIFY(!DeviceEventHandler::removeStream(ipOf("239.69.2.99")));
    }

    // Each library event becomes one signal; "updateActive" reaches the device windows as
    // "refreshRoute" without redrawing the routing grid.
    void libraryEvents_data()
    {
        QTest::addColumn<QJsonObject>("event");
        // Each row lists the signals it expects as text, in order. An empty list means the event
        // must cause none of the watched signals.
        QTest::addColumn<QStringList>("expected");
        const QJsonObject sdp{{"dstIp", "239.69.1.1"}};
        QTest::newRow("addMcast") << QJsonObject{{"ops", "addMcast"}, {"name", "S"}, {"sdp", sdp}}
                                  << QStringList{"addMcast 239.69.1.1"};
        // The group is expected as a decimal number here because this signal carries a uint32_t,
        // while "addMcast" passes the text on.
        QTest::newRow("delMcast") << QJsonObject{{"ops", "delMcast"}, {"name", "S"}, {"sdp", sdp}}
                                  << QStringList{QStringLiteral("delMcast %1").arg(ipOf("239.69.1.1"))};
        QTest::newRow("updateRoute") << QJsonObject{{"ops", "updateRoute"}, {"devId", "D1"}}
                                     << QStringList{"refresh_route"};
        QTest::newRow("updateActive")
            << QJsonObject{{"ops", "updateActive"}, {"devId", "D1"}} << QStringList{"back refreshRoute"};
        QTest::newRow("addDev") << QJsonObject{{"ops", "addDev"}, {"devId", "D1"}}
                                << QStringList{"addDev D1"};
        QTest::newRow("other") << QJsonObject{{"ops", "addStream"}} << QStringList();
    }

    // Listens to five signals at once, so a row fails on an extra signal as well as on a missing
    // one.
    void libraryEvents()
    {
        QFETCH(QJsonObject, event);
        QFETCH(QStringList, expected);
        QStringList seen;
        CoreEvents *e = coreEvents();
        QList<QMetaObject::Connection> links{
            connect(e, &CoreEvents::signal_send_addMcast, this,
                    [&](const QString &g) { seen << "addMcast " + g; }),
            connect(e, &CoreEvents::signal_send_delMcast, this,
                    [&](uint32_t ip) { seen << QStringLiteral("delMcast %1").arg(ip); }),
            connect(e, &CoreEvents::signal_refresh_route, this, [&] { seen << "refresh_route"; }),
            connect(e, &CoreEvents::sendBackDataSignal, this, [&](const QString &m) { seen << "back " + m; }),
            connect(e, &CoreEvents::signal_send_addDev, this,
                    [&](const QString &id) { seen << "addDev " + id; })};
        // The result is compared without running an event loop, so the signals must have been
        // emitted by the time this call returns.
        deliverLibraryEvent(event);
        // The lambdas write to the local list by reference, but their context object outlives this
        // function. They are disconnected before the comparison because a failing QCOMPARE returns
        // early and would leave them pointing at a dead list.
        for (const QMetaObject::Connection &c : links)
            disconnect(c);
        QCOMPARE(seen, expected);
    }

    void unitsAndUnknownDevicesAreNotAdded()
    {
        DispatchFixture::announce(QStringLiteral("QHB32-00AB"), QStringLiteral("192.0.2.20"));
        QVERIFY(!DeviceEventHandler::addDevice(QStringLiteral("QHB32-00AB")));
        // This id was never announced, so the library has no data to build a record from.
        QVERIFY(!DeviceEventHandler::addDevice(QStringLiteral("GONE")));
        QVERIFY(g_deviceRegistry->devDetailListCopy().isEmpty());
        // The same announced unit is accepted once the flag is set, so the refusal above depended
        // on the flag and not on the announcement.
        g_hiddenFeatureFlag = 1;
        QVERIFY(DeviceEventHandler::addDevice(QStringLiteral("QHB32-00AB")));
    }

    // A second device announcing from a registered address takes it at once: the first keeps
    // its record, holds no address until it is heard at one of its own, and is never expired for
    // the other.
    void sameAddressGoesToTheNewcomer()
    {
        DispatchFixture::announce(QStringLiteral("D1"), QStringLiteral("192.0.2.10"));
        QVERIFY(DeviceEventHandler::addDevice(QStringLiteral("D1")));
        DispatchFixture::announce(QStringLiteral("D2"), QStringLiteral("192.0.2.10"));
        QVERIFY(DeviceEventHandler::addDevice(QStringLiteral("D2")));
        QCOMPARE(getDevDetail(QStringLiteral("D2")).ip, ipOf("192.0.2.10"));
        // An address of 0 means the device holds none. D1 is still registered, so its record must
        // give the address up or two records would share it.
        QCOMPARE(getDevDetail(QStringLiteral("D1")).ip, 0u);
        QCOMPARE(DeviceAddress::current(QStringLiteral("D1")), 0u);
        // The full lifetime is still there: losing the address to D2 did not cut D1's time short.
        QCOMPARE(userCallLib_getDevById("D1")->ttl.load(), LIB_TTL_MS);

        DispatchFixture::announce(QStringLiteral("D1"), QStringLiteral("192.0.2.11"));
        QVERIFY(DeviceEventHandler::updateDevice(QStringLiteral("D1")));
        QCOMPARE(getDevDetail(QStringLiteral("D1")).ip, ipOf("192.0.2.11"));
        QCOMPARE(DeviceAddress::current(QStringLiteral("D1")), ipOf("192.0.2.11"));
    }

    // handled; one at an address a device still holds is not.
    void newcomerAtAMovedDevicesOldAddress()
    {
        const QString d1 = QStringLiteral("D1");
        DispatchFixture::addDevice(d1, QStringLiteral("192.0.2.10"));
        // Created after D1 was added, so it counts changes of address only from here on.
        QSignalSpy moves(DeviceAddress::instance(), &DeviceAddress::signal_deviceMoved);
        DispatchFixture::silence(d1);
        DispatchFixture::announce(d1, QStringLiteral("192.0.2.13"));
        DispatchFixture::announce(QStringLiteral("E2"), QStringLiteral("192.0.2.10"));
        QVERIFY(DeviceEventHandler::addDevice(QStringLiteral("E2")));
        QCOMPARE(getDevDetail(QStringLiteral("E2")).ip, ipOf("192.0.2.10"));
        QCOMPARE(getDevDetail(d1).ip, ipOf("192.0.2.13"));
        QCOMPARE(moves.count(), 1);

        // A newcomer at the address the device moved to takes it: the device holds none now.
        DispatchFixture::announce(QStringLiteral("F3"), QStringLiteral("192.0.2.13"));
        QVERIFY(DeviceEventHandler::addDevice(QStringLiteral("F3")));
        QCOMPARE(getDevDetail(d1).ip, 0u);
        QCOMPARE(getDevDetail(QStringLiteral("F3")).ip, ipOf("192.0.2.13"));
        // Losing an address without getting a new one is signalled as a move too.
        QCOMPARE(moves.count(), 2);
    }

    // A device that lost its address before it was added enters once it is heard at one of its
    // own.
    void deviceWithoutAddressEntersWhenHeard()
    {
        DispatchFixture::announce(QStringLiteral("D1"), QStringLiteral("192.0.2.10"));
        DispatchFixture::announce(QStringLiteral("E2"), QStringLiteral("192.0.2.10"));
        // E2 was heard at the address after D1, so D1 holds none by now and cannot be registered.
        QVERIFY(!DeviceEventHandler::addDevice(QStringLiteral("D1")));
        QVERIFY(DeviceEventHandler::addDevice(QStringLiteral("E2")));
        QVERIFY(getDevDetail(QStringLiteral("D1")).devId.isEmpty());
        QSignalSpy added(DeviceAddress::instance(), &DeviceAddress::signal_deviceAdded);
        DispatchFixture::announce(QStringLiteral("D1"), QStringLiteral("192.0.2.11"));
        // Updating a device that has no record yet adds it, and that is reported as an addition,
        // exactly once.
        QVERIFY(DeviceEventHandler::updateDevice(QStringLiteral("D1")));
        QCOMPARE(getDevDetail(QStringLiteral("D1")).ip, ipOf("192.0.2.11"));
        QCOMPARE(added.count(), 1);
        QCOMPARE(getDevDetail(QStringLiteral("E2")).ip, ipOf("192.0.2.10"));
    }

    // A newcomer at the address of a device that is still there takes it at once; the device
    // enters its new address when it is heard there, and neither device is ever expired.
    void newcomerEntersWhileTheHolderMoves()
    {
        const QString d1 = QStringLiteral("D1");
        const QString e2 = QStringLiteral("E2");
        DispatchFixture::addDevice(d1, QStringLiteral("192.0.2.10"));
        DispatchFixture::announce(e2, QStringLiteral("192.0.2.10"));
        QVERIFY(DeviceEventHandler::addDevice(e2));
        QCOMPARE(getDevDetail(e2).ip, ipOf("192.0.2.10"));
        QCOMPARE(getDevDetail(d1).ip, 0u);
        // The displaced device is still alive in the library, so it can be heard again and needs
        // no new registration.
        QVERIFY(userCallLib_getDevById("D1")->ttl.load() > 0);

        DispatchFixture::announce(d1, QStringLiteral("192.0.2.13"));
        QVERIFY(DeviceEventHandler::updateDevice(d1));
        QCOMPARE(getDevDetail(e2).ip, ipOf("192.0.2.10"));
        QCOMPARE(getDevDetail(d1).ip, ipOf("192.0.2.13"));
    }

    // In the registry too, never two records at one address: a record waits for its new address
    // until the device there has moved on.
    void moveWaitsForItsAddress()
    {
        const QString d1 = QStringLiteral("D1");
        const QString e2 = QStringLiteral("E2");
        DispatchFixture::addDevice(d1, QStringLiteral("192.0.2.10"));
        DispatchFixture::addDevice(e2, QStringLiteral("192.0.2.11"));
        // The two swap addresses (by way of a third); the library takes E2's move first.
        DispatchFixture::silence(d1);
        DispatchFixture::silence(e2);
        // E2 steps aside to .12, D1 takes .11, and E2 then goes on to .10. None of this is handled
        // yet, so the registry still has D1 at .10 and E2 at .11.
        DispatchFixture::announce(e2, QStringLiteral("192.0.2.12"));
        DispatchFixture::announce(d1, QStringLiteral("192.0.2.11"));
        DispatchFixture::silence(e2);
        DispatchFixture::announce(e2, QStringLiteral("192.0.2.10"));
        QSignalSpy moves(DeviceAddress::instance(), &DeviceAddress::signal_deviceMoved);
        // Whichever record is moved first finds its new address still held by the other's old
        // entry, so one pass that skips taken addresses would not be enough to finish the swap.
        DeviceEventHandler::refreshUnitAddresses();
        QCOMPARE(getDevDetail(d1).ip, ipOf("192.0.2.11"));
        QCOMPARE(getDevDetail(e2).ip, ipOf("192.0.2.10"));
        // One move for each device: the registry goes straight to the final addresses, and the
        // stop at .12 never shows up.
        QCOMPARE(moves.count(), 2);
    }

    // A unit is stored under the id of its host device, and a refresh must add, update and drop
    // such entries as the library changes.
    void unitAddressesFollowTheLibrary()
    {
        // Host and unit belong together by the common end of their ids, "00AB". The unit map is
        // keyed by the host's full id.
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
            // A QHB unit belongs in its own map and must not appear in the other one.
            QVERIFY(!g_deviceRegistry->qhuUnitMap.contains(QStringLiteral("q128c32d-00AB")));
        }
        // The host moved to another address: its record follows the library.
        DispatchFixture::silence(QStringLiteral("q128c32d-00AB"));
        DispatchFixture::announce(QStringLiteral("q128c32d-00AB"), QStringLiteral("192.0.2.12"));
        // Empties the library and then announces the host alone, so the unit is gone while its
        // host is still there.
        DispatchFixture::clearLibrary();
        DispatchFixture::announce(QStringLiteral("q128c32d-00AB"), QStringLiteral("192.0.2.12"));
        DeviceEventHandler::refreshUnitAddresses();
        QCOMPARE(getDevDetail(QStringLiteral("q128c32d-00AB")).ip, ipOf("192.0.2.12"));
        QReadLocker locker(&g_deviceRegistry->lock);
        // The entry is dropped once the library no longer knows the unit, even though the host's
        // own record stays.
        QVERIFY(!g_deviceRegistry->qhbUnitMap.contains(QStringLiteral("q128c32d-00AB")));
    }
};

// Runs with a QCoreApplication and no GUI, which is enough for the event processing that the waits
// in startupQueriesFollowTheDevice() need.
QTEST_GUILESS_MAIN(TestDeviceRegistry)
#include "tst_deviceregistry.moc"
