// Device table of the device-manager library: announcements, events, ageing, lookups, sdp codec.

#include "libfixture.h"

#include <QtTest>

class TestDevTable : public QObject
{
    Q_OBJECT

private:
    LibRecorder m_rec;

private slots:
    void init()
    {
        userCallLib_setLocalAddress(0, 0);
        emptyLibrary();
        m_rec.clear();
    }

    // A device's address is where its announcement comes from; the "ip" it writes is only
    // checked, and what is no single host's address makes no device.
    void addressIsTheSenders_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("stored"); // empty: no device made

        QTest::newRow("agrees") << "192.0.2.22" << "192.0.2.22" << "192.0.2.22";
        QTest::newRow("names another device") << "192.0.2.13" << "192.0.2.22" << "192.0.2.22";
        QTest::newRow("names broadcast") << "255.255.255.255" << "192.0.2.22" << "192.0.2.22";
        QTest::newRow("another network") << "169.254.3.4" << "169.254.3.4" << "169.254.3.4";
        QTest::newRow("from 0") << "192.0.2.22" << "0.0.0.0" << "";
        QTest::newRow("from broadcast") << "192.0.2.22" << "255.255.255.255" << "";
        QTest::newRow("from the network's broadcast") << "192.0.2.22" << "192.0.2.255" << "";
        QTest::newRow("from multicast") << "192.0.2.22" << "239.0.0.188" << "";
        QTest::newRow("from loopback") << "192.0.2.22" << "127.0.0.1" << "";
        QTest::newRow("from the controller") << "192.0.2.22" << "192.0.2.1" << "";
    }

    void addressIsTheSenders()
    {
        QFETCH(QString, field);
        QFETCH(QString, sender);
        QFETCH(QString, stored);
        userCallLib_setLocalAddress(ip("192.0.2.1"), ip("255.255.255.0"));
        announce("VOL-D", "192.0.2.13");
        m_rec.clear();
        QCOMPARE(announce(compact(announcementObject("VOL-A", field)), ip(qPrintable(sender))), 1);
        const s_lib_dev *d = userCallLib_getDevById("VOL-A");
        if (stored.isEmpty()) {
            QVERIFY(!d);
            QVERIFY(m_rec.events.isEmpty());
        } else {
            QVERIFY(d);
            QCOMPARE(d->ip, ip(qPrintable(stored)));
            QCOMPARE(m_rec.eventTags(), QStringList{"addDev:VOL-A"});
            QCOMPARE(m_rec.events.first().value("ip").toString(), stored);
        }
        // VOL-D keeps its address, alone there.
        QCOMPARE(userCallLib_getDevByIp(ip("192.0.2.13")), userCallLib_getDevById("VOL-D"));
    }

    // Another host naming a device that still announces from its address moves nothing: the
    // device is in question (nothing is sent to it) until it is heard at its own address again,
    // then in dispute, and requests go to its own address; while that is silent they wait for
    // it, and only a device silent a long while is taken to be at the other host.
    void aDeviceHeardAtItsAddressStays()
    {
        announce("VOL-A", "192.0.2.10");
        DeviceAccounts::establish("VOL-A", 1000); // there a while before the other host
        m_rec.clear();
        for (int i = 0; i < 20; ++i)
            QCOMPARE(announce(compact(announcementObject("VOL-A", "192.0.2.10")), ip("192.0.2.22")), 1);
        QCOMPARE(m_rec.eventTags(), QStringList{"updateDev:VOL-A"});
        QCOMPARE(userCallLib_getDevById("VOL-A")->ip, ip("192.0.2.10"));
        QVERIFY(!userCallLib_getDevByIp(ip("192.0.2.22")));
        QCOMPARE(DeviceAccounts::sendAddress("VOL-A"), 0u);

        announce("VOL-A", "192.0.2.10");
        QCOMPARE(DeviceAccounts::state("VOL-A"), DeviceAccounts::State::Disputed);
        QCOMPARE(DeviceAccounts::sendAddress("VOL-A"), ip("192.0.2.10"));
        // Both announce for longer than a move's few seconds before the silence below (silent
        // sooner, it moved).
        for (int t = 0; t <= DeviceAccounts::kMoveOverlapMs + LIB_SILENT_MS; t += 1000) {
            userCallLib_tick(1000);
            announce("VOL-A", "192.0.2.10");
            QCOMPARE(announce(compact(announcementObject("VOL-A", "192.0.2.10")), ip("192.0.2.22")), 1);
        }
        QCOMPARE(DeviceAccounts::sendAddress("VOL-A"), ip("192.0.2.10"));

        silence("VOL-A");
        m_rec.clear();
        announce("VOL-A", "192.0.2.22");
        QCOMPARE(m_rec.eventTags(), QStringList());
        QCOMPARE(userCallLib_getDevById("VOL-A")->ip, ip("192.0.2.10"));
        QCOMPARE(DeviceAccounts::sendAddress("VOL-A"), 0u);

        DeviceAccounts::backdate("VOL-A", 60001);
        announce("VOL-A", "192.0.2.22");
        QCOMPARE(m_rec.eventTags(), QStringList{"updateDev:VOL-A"});
        QCOMPARE(userCallLib_getDevById("VOL-A")->ip, ip("192.0.2.22"));
    }

    // One device per address: an address that announces another id is no longer its holder's,
    // at once, whether the holder still announces or not; the holder keeps its record and holds
    // no address until it is heard at one of its own.
    void oneDevicePerAddress_data()
    {
        QTest::addColumn<bool>("moving"); // the announcer is a registered device moving there
        QTest::addColumn<bool>("holderSilent");
        QTest::newRow("a newcomer") << false << false;
        QTest::newRow("a newcomer at a switched-off device's address") << false << true;
        QTest::newRow("a moving device") << true << false;
    }

    void oneDevicePerAddress()
    {
        QFETCH(bool, moving);
        QFETCH(bool, holderSilent);
        announce("HOLD", "192.0.2.19");
        if (moving)
            announce("MOVER", "192.0.2.20");
        if (holderSilent)
            silence("HOLD");
        m_rec.clear();

        QCOMPARE(announce("MOVER", "192.0.2.19"), 1);
        QCOMPARE(m_rec.eventTags().value(0), QStringLiteral("updateDev:HOLD"));
        QCOMPARE(m_rec.events.first().value("ip").toString(), QStringLiteral("0.0.0.0"));
        QCOMPARE(userCallLib_getDevById("HOLD")->ip, 0u);
        QCOMPARE(DeviceAccounts::sendAddress("HOLD"), 0u);
        QVERIFY(!userCallLib_getDevByIp(0));
        if (moving) {
            // Still heard at its own address: in question until that falls silent.
            QCOMPARE(m_rec.eventTags(), QStringList({"updateDev:HOLD", "updateDev:MOVER"}));
            QCOMPARE(userCallLib_getDevById("MOVER")->ip, ip("192.0.2.20"));
            QCOMPARE(DeviceAccounts::sendAddress("MOVER"), 0u);
            QVERIFY(!userCallLib_getDevByIp(ip("192.0.2.19")));
            silence("MOVER");
            m_rec.clear();
            announce("MOVER", "192.0.2.19");
            QCOMPARE(m_rec.eventTags(), QStringList{"updateDev:MOVER"});
        } else {
            QCOMPARE(m_rec.eventTags(), QStringList({"updateDev:HOLD", "addDev:MOVER"}));
        }
        QCOMPARE(userCallLib_getDevByIp(ip("192.0.2.19")), userCallLib_getDevById("MOVER"));
        int atAddress = 0;
        for (const s_lib_dev *d : userCallLib_getAllDev())
            atAddress += d->ip == ip("192.0.2.19") ? 1 : 0;
        QCOMPARE(atAddress, 1);

        // The holder is heard elsewhere: it takes that address at once, its record kept.
        m_rec.clear();
        announce("HOLD", "192.0.2.30");
        QCOMPARE(m_rec.eventTags(), QStringList{"updateDev:HOLD"});
        QCOMPARE(userCallLib_getDevByIp(ip("192.0.2.30")), userCallLib_getDevById("HOLD"));
        QCOMPARE(DeviceAccounts::sendAddress("HOLD"), ip("192.0.2.30"));
    }

    // Two devices swap addresses: each ends at the other's, and meanwhile nothing of one goes to
    // the other's address.
    void aSwapSettlesWithNothingCrossed()
    {
        const QJsonObject tables{{"chNumRx", "2"}};
        announce("SA", "192.0.2.14", tables);
        announce("SB", "192.0.2.15", tables);
        m_rec.clear();
        announce("SA", "192.0.2.15", tables);
        QCOMPARE(DeviceAccounts::sendAddress("SA"), 0u);
        QCOMPARE(DeviceAccounts::sendAddress("SB"), 0u);
        QVERIFY(!userCallLib_getDevByIp(ip("192.0.2.15")));
        announce("SB", "192.0.2.14", tables);
        QCOMPARE(DeviceAccounts::sendAddress("SA"), ip("192.0.2.15"));
        QCOMPARE(DeviceAccounts::sendAddress("SB"), ip("192.0.2.14"));
        QCOMPARE(userCallLib_getDevByIp(ip("192.0.2.15")), userCallLib_getDevById("SA"));
        QCOMPARE(userCallLib_getDevByIp(ip("192.0.2.14")), userCallLib_getDevById("SB"));
        // What was read of their tables at the old addresses is read again at the new ones.
        m_rec.clear();
        for (int i = 0; i < 10; ++i)
            userCallLib_tick(20);
        QStringList to;
        for (const SentDatagram &d : qAsConst(m_rec.sent))
            to << QString::fromLatin1(ipToText(d.ip));
        QVERIFY(to.contains("192.0.2.14"));
        QVERIFY(to.contains("192.0.2.15"));
    }

    void announcementCases_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("devId"); // empty: no device made
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("chNumRx");
        QTest::addColumn<int>("port");

        const auto ann = [](const QJsonObject &extra) {
            return compact(announcementObject("A1", "192.0.2.10", extra));
        };
        QTest::newRow("plain") << ann({{"chNumRx", "16"}}) << 1 << "A1"
                               << "A1 name" << 16 << 9991;
        QTest::newRow("JSON numbers read as 0")
            << ann({{"chNumRx", 16}, {"port", 9991}, {"name", 5}}) << 1 << "A1"
            << "" << 0 << 0;
        QTest::newRow("numbers with blanks and sign")
            << ann({{"chNumRx", " +8 "}, {"port", "12x"}}) << 1 << "A1"
            << "A1 name" << 8 << 0;
        QTest::newRow("ip 0.0.0.0") << ann({{"ip", "0.0.0.0"}}) << 1 << ""
                                    << "" << 0 << 0;
        QTest::newRow("ip empty") << ann({{"ip", ""}}) << 1 << ""
                                  << "" << 0 << 0;
        QJsonObject noIp = announcementObject("A1", "192.0.2.10");
        noIp.remove("ip");
        QTest::newRow("ip missing") << compact(noIp) << 1 << ""
                                    << "" << 0 << 0;
        QTest::newRow("ip as a number") << ann({{"ip", 3221225994.0}}) << 1 << ""
                                        << "" << 0 << 0;
        QTest::newRow("count past the tables") << ann({{"chNumRx", "5000"}}) << 1 << "A1"
                                               << "A1 name" << 4096 << 9991;
        QTest::newRow("negative count") << ann({{"chNumRx", "-3"}}) << 1 << "A1"
                                        << "A1 name" << 0 << 9991;
        QTest::newRow("devId of 63 bytes") << compact(announcementObject(QString(63, 'd'), "192.0.2.10")) << 1
                                           << QString(63, 'd') << QString(63, 'd') << 0 << 9991;
        QTest::newRow("devId of 64 bytes refused")
            << compact(announcementObject(QString(64, 'd'), "192.0.2.10")) << 1 << ""
            << "" << 0 << 0;
        // 62 ASCII bytes and a two-byte character: the character does not fit and goes whole.
        QTest::newRow("long name cut at a character")
            << ann({{"name", QString(62, 'n') + QString::fromUtf8("\xc3\xa9xyz")}}) << 1 << "A1"
            << QString(62, 'n') << 0 << 9991;
        QTest::newRow("escaped name")
            << QByteArray("{\"devId\":\"A1\",\"ip\":\"192.0.2.10\",\"name\":\"say \\\"hi\\\"\\u00e9\","
                          "\"ops\":\"iAmTambrel\",\"port\":\"7\"}")
            << 1 << "A1" << QString::fromUtf8("say \"hi\"\xc3\xa9") << 0 << 7;
        QTest::newRow("repeated key, the last wins")
            << QByteArray(R"({"ops":"iAmTambrel","devId":"A1","ip":"192.0.2.10","port":"1","port":"2"})") << 1
            << "A1"
            << "" << 0 << 2;
        QTest::newRow("nested value")
            << QByteArray(R"({"ops":"iAmTambrel","devId":"A1","ip":"192.0.2.10","x":{"y":[1]}})") << 1 << "A1"
            << "" << 0 << 0;
        QTest::newRow("not JSON") << QByteArray("iAmTambrel devId=A1") << 0 << ""
                                  << "" << 0 << 0;
        QTest::newRow("trailing garbage") << ann({}) + "x" << 0 << ""
                                          << "" << 0 << 0;
        QTest::newRow("other ops") << compact(
                                          announcementObject("A1", "192.0.2.10", {{"ops", "whoIsTambrel"}}))
                                   << 0 << ""
                                   << "" << 0 << 0;
        QTest::newRow("ops not a text")
            << compact(announcementObject("A1", "192.0.2.10", {{"ops", 1}})) << 0 << ""
            << "" << 0 << 0;
    }

    void announcementCases()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, result);
        QFETCH(QString, devId);
        QCOMPARE(announce(text, ip("192.0.2.10")), result);
        if (devId.isEmpty()) {
            QVERIFY(userCallLib_getAllDev().isEmpty());
            QVERIFY(m_rec.events.isEmpty());
            return;
        }
        QCOMPARE(userCallLib_getAllDev().size(), 1);
        const s_lib_dev *d = userCallLib_getDevById(devId.toUtf8().constData());
        QVERIFY(d);
        QTEST(QString::fromUtf8(d->name), "name");
        QTEST(d->chNumRx, "chNumRx");
        QTEST(d->port, "port");
        QCOMPARE(d->ip, ip("192.0.2.10"));
        QCOMPARE(d->ttl.load(), LIB_TTL_MS);
        QCOMPARE(d->validEntries[LibRxCh].load(), d->chNumRx);
        QCOMPARE(m_rec.eventTags(), QStringList{"addDev:" + devId});
        const QJsonObject e = m_rec.events.first();
        QCOMPARE(e.value("ip").toString(), QStringLiteral("192.0.2.10"));
        QCOMPARE(e.value("name").toString(), QString::fromUtf8(d->name));
        QCOMPARE(e.value("_mutexHeld").toBool(), false);
    }

    // Every announced count ends up between 0 and the table size, whatever the device says.
    void announcedCounts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("stored");
        const char *const keys[] = {"chNumRx",    "chNumTx",    "phyChNumRx", "phyChNumTx",
                                    "ucastNumRx", "ucastNumTx", "mcastNumRx", "mcastNumTx"};
        for (const char *key : keys) {
            const QString k = QLatin1String(key);
            QTest::addRow("%s 2000000000", key) << k << "2000000000" << LIB_TABLE_SIZE;
            QTest::addRow("%s 4097", key) << k << "4097" << LIB_TABLE_SIZE;
            QTest::addRow("%s 4096", key) << k << "4096" << 4096;
            QTest::addRow("%s -1", key) << k << "-1" << 0;
            QTest::addRow("%s past int", key) << k << "99999999999" << 0;
        }
    }

    void announcedCounts()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, stored);
        QCOMPARE(announce("A1", "192.0.2.10", {{key, value}}), 1);
        const s_lib_dev *d = userCallLib_getDevById("A1");
        QVERIFY(d);
        const QMap<QString, int> counts{{"chNumRx", d->chNumRx},       {"chNumTx", d->chNumTx},
                                        {"phyChNumRx", d->phyChNumRx}, {"phyChNumTx", d->phyChNumTx},
                                        {"ucastNumRx", d->ucastNumRx}, {"ucastNumTx", d->ucastNumTx},
                                        {"mcastNumRx", d->mcastNumRx}, {"mcastNumTx", d->mcastNumTx}};
        QCOMPARE(counts.value(key, -1), stored);
    }

    void fullRecordIsRead()
    {
        QCOMPARE(announce("R1", "192.0.2.11",
                          {{"chNumRx", "8"},
                           {"chNumTx", "6"},
                           {"ucastNumRx", "1"},
                           {"ucastNumTx", "2"},
                           {"mcastNumRx", "3"},
                           {"mcastNumTx", "4"},
                           {"model", "pyx4d"}}),
                 1);
        const s_lib_dev *d = userCallLib_getDevById("R1");
        QVERIFY(d);
        QCOMPARE(QByteArray(d->devId), QByteArray("R1"));
        QCOMPARE(d->port, 9991);
        QCOMPARE(
            QList<int>({d->chNumRx, d->chNumTx, d->ucastNumRx, d->ucastNumTx, d->mcastNumRx, d->mcastNumTx}),
            QList<int>({8, 6, 1, 2, 3, 4}));
        QCOMPARE(QList<int>({d->sampleRate, d->sampleByteNum, d->pFrameNum, d->dscp, d->delayUs.load()}),
                 QList<int>({48000, 3, 48, 46, 1000}));
        QCOMPARE(QByteArray(d->myClkId), QByteArray("00-1D-C1-FF-FE-12-34-56"));
        QCOMPARE(QByteArray(d->gmClkId), QByteArray("00-1D-C1-FF-FE-00-00-01"));
        QCOMPARE(QByteArray(d->model), QByteArray("pyx4d"));
        QCOMPARE(d->phyChNumRx, 2);
        QCOMPARE(d->phyChNumTx, 8);
        // Fresh tables read empty up to the announced counts.
        for (int c = 0; c < 8; ++c) {
            QCOMPARE(d->rxChMap[c], -1);
            QCOMPARE(d->rtpChTable[c].srcChId, -1);
        }
        QCOMPARE(d->mcastTxTable[3].srcChIdArr[7], -1);
        QCOMPARE(d->fetchedRxCh, 0);
    }

    // The clock identity's switch between unset and set and a new address are the changes that
    // raise "updateDev".
    void refreshAndClockSwitch()
    {
        const QString zero = QStringLiteral("00-00-00-00-00-00-00-00");
        QCOMPARE(announce("C1", "192.0.2.12", {{"myClkId", zero}, {"chNumRx", "2"}}), 1);
        s_lib_dev *d = userCallLib_getDevById("C1");
        QVERIFY(d);
        d->fetchedRxCh = 2; // as if polled
        d->ttl.store(500);
        m_rec.clear();
        userCallLib_takeHeaderChanges(d); // the first announcement's, taken as the device is added

        QCOMPARE(announce("C1", "192.0.2.12", {{"myClkId", zero}, {"name", "renamed"}, {"chNumRx", "4"}}), 1);
        // A changed header is told as such, with the fields it changed.
        QCOMPARE(m_rec.eventTags(), QStringList{"headerDev:C1"});
        QCOMPARE(userCallLib_takeHeaderChanges(d), uint32_t(LibHeaderName | LibHeaderCounts));
        QCOMPARE(userCallLib_takeHeaderChanges(d), 0u);
        m_rec.clear();
        // The same announcement again changes nothing and tells nothing.
        QCOMPARE(announce("C1", "192.0.2.12", {{"myClkId", zero}, {"name", "renamed"}, {"chNumRx", "4"}}), 1);
        QCOMPARE(m_rec.events.size(), 0);
        QCOMPARE(userCallLib_takeHeaderChanges(d), 0u);
        silence("C1");
        QCOMPARE(announce("C1", "192.0.2.13", {{"myClkId", zero}, {"name", "renamed"}, {"chNumRx", "4"}}), 1);
        QCOMPARE(m_rec.eventTags(), QStringList{"updateDev:C1"}); // moved
        QCOMPARE(userCallLib_getDevById("C1"), d);
        QCOMPARE(QByteArray(d->name), QByteArray("renamed"));
        QCOMPARE(d->ip, ip("192.0.2.13"));
        QCOMPARE(d->chNumRx, 4);
        QCOMPARE(d->fetchedRxCh, 0); // read again at the new address
        QCOMPARE(d->ttl.load(), LIB_TTL_MS);
        QCOMPARE(d->validEntries[LibRxCh].load(), 4);

        const struct
        {
            const char *clock;
            bool event;
        } steps[] = {{"00-1D-C1-FF-FE-12-34-56", true},  // unset -> set
                     {"00-1D-C1-FF-FE-AB-CD-EF", false}, // set -> another set
                     {"00-00-00-00-00-00-00-00", true},  // back to unset
                     {"0-0-0-0-0-0-0-0-0-0-0-0", false}, // 23 characters of '0' and '-': unset too
                     {"00-00", true},                    // shorter: set
                     {"", false}};                       // empty: set as well
        for (const auto &step : steps) {
            m_rec.clear();
            announce("C1", "192.0.2.13", {{"myClkId", step.clock}});
            // Each a new clock identity: a changed header, besides.
            QStringList tags = m_rec.eventTags();
            QCOMPARE(tags.removeAll(QStringLiteral("headerDev:C1")), 1);
            QCOMPARE(tags, step.event ? QStringList{"updateDev:C1"} : QStringList());
            QCOMPARE(QByteArray(d->myClkId), QByteArray(step.clock));
        }
    }

    void fullTableAndSlotReuse()
    {
        for (int i = 0; i < LIB_MAX_DEV; ++i)
            announce(QStringLiteral("F%1").arg(i),
                     QStringLiteral("10.0.%1.%2").arg(i / 256).arg(i % 256 + 1));
        QCOMPARE(userCallLib_getAllDev().size(), LIB_MAX_DEV);
        m_rec.clear();

        QCOMPARE(announce("LATE", "10.9.9.9"), 1);
        QVERIFY(!userCallLib_getDevById("LATE"));
        QVERIFY(m_rec.events.isEmpty());
        // Known devices are still refreshed.
        announce("F7", "10.0.0.8", {{"name", "still here"}});
        QCOMPARE(QByteArray(userCallLib_getDevById("F7")->name), QByteArray("still here"));
        m_rec.clear();

        // Two slots expire; the late device takes the lower one.
        s_lib_dev *f9 = userCallLib_getDevById("F9");
        s_lib_dev *f5 = userCallLib_getDevById("F5");
        f9->ttl.store(0);
        f5->ttl.store(0);
        userCallLib_tick(20);
        QCOMPARE(m_rec.eventTags(), QStringList({"delDev:F5", "delDev:F9"}));
        QCOMPARE(announce("LATE", "10.9.9.9"), 1);
        QCOMPARE(userCallLib_getDevById("LATE"), f5);
        QCOMPARE(userCallLib_getAllDev().last(), f5); // slot-list order: order of taking
        QCOMPARE(QByteArray(f5->name), QByteArray("LATE name"));
    }

    void ageingAfter6000Ticks()
    {
        announce("AG", "192.0.2.20");
        announce("AG2", "192.0.2.21");
        s_lib_dev *d = userCallLib_getDevById("AG");
        m_rec.clear();
        for (int i = 0; i < 3000; ++i)
            userCallLib_tick(20);
        announce("AG2", "192.0.2.21"); // refreshed half way
        for (int i = 0; i < 2999; ++i)
            userCallLib_tick(20);
        QVERIFY(m_rec.events.isEmpty());
        QCOMPARE(d->ttl.load(), 20);
        userCallLib_tick(20);
        QCOMPARE(m_rec.eventTags(), QStringList{"delDev:AG"});
        QCOMPARE(m_rec.events.first().value("_mutexHeld").toBool(), true);
        QCOMPARE(m_rec.events.first().value("ip").toString(), QStringLiteral("192.0.2.20"));
        QVERIFY(!userCallLib_getDevById("AG"));
        QVERIFY(!userCallLib_getDevByIp(ip("192.0.2.20")));
        QVERIFY(userCallLib_getDevById("AG2"));
        // The record's data stays until the slot is taken again.
        QCOMPARE(QByteArray(d->devId), QByteArray("AG"));
    }

    // An empty name is a name: the slot stays taken and no event repeats.
    void emptyNameKeepsItsSlot()
    {
        announce("E1", "192.0.2.30", {{"name", ""}});
        announce("E2", "192.0.2.31");
        announce("E1", "192.0.2.30", {{"name", ""}});
        QCOMPARE(m_rec.eventTags(), QStringList({"addDev:E1", "addDev:E2"}));
        const QList<s_lib_dev *> all = userCallLib_getAllDev();
        QCOMPARE(all.size(), 2);
        QVERIFY(all.at(0) != all.at(1));
        QCOMPARE(QByteArray(all.at(0)->devId), QByteArray("E1"));
        QCOMPARE(QByteArray(all.at(1)->devId), QByteArray("E2"));
    }

    // A device whose ttl another thread set to 0 is still in use until the tick drops it.
    void expiredButNotAgedSlotIsNotTaken()
    {
        announce("X1", "192.0.2.40");
        userCallLib_getDevById("X1")->ttl.store(0);
        announce("X2", "192.0.2.41");
        QCOMPARE(userCallLib_getAllDev().size(), 2);
        QVERIFY(userCallLib_getDevById("X1") != userCallLib_getDevById("X2"));
        m_rec.clear();
        userCallLib_tick(20);
        QCOMPARE(m_rec.eventTags(), QStringList{"delDev:X1"});
    }

    // A device that accepted a change of its address leaves at the next tick, however it
    // announces itself before then from where it was; heard first at another address, it has
    // moved and stays, read again there.
    void droppedDeviceLeavesAtTheNextTick_data()
    {
        QTest::addColumn<QString>("heardAt"); // before the tick; empty: not heard
        QTest::addColumn<bool>("stays");
        QTest::newRow("silent") << QString() << false;
        QTest::newRow("heard where it was") << QStringLiteral("192.0.2.42") << false;
        QTest::newRow("heard at its new address") << QStringLiteral("192.0.2.43") << true;
    }

    void droppedDeviceLeavesAtTheNextTick()
    {
        QFETCH(QString, heardAt);
        QFETCH(bool, stays);
        announce("R1", "192.0.2.42");
        s_lib_dev *d = userCallLib_getDevById("R1");
        QVERIFY(d);
        d->fetchedRxCh = 2; // as if polled
        silence("R1");
        userCallLib_dropDev("R1");
        if (!heardAt.isEmpty())
            QCOMPARE(announce("R1", heardAt), 1);
        m_rec.clear();
        userCallLib_tick(20);
        QCOMPARE(userCallLib_getDevById("R1") != nullptr, stays);
        QCOMPARE(m_rec.eventTags().contains(QStringLiteral("delDev:R1")), !stays);
        if (stays) {
            QCOMPARE(d->ip, ip("192.0.2.43"));
            QCOMPARE(d->fetchedRxCh, 0);
            m_rec.clear();
            userCallLib_tick(20); // the ask ended with the move
            QVERIFY(userCallLib_getDevById("R1"));
        }
        if (!stays) {
            // Announced again after it left, it is a new record, not one still to be dropped.
            announce("R1", "192.0.2.42");
            userCallLib_tick(20);
            QVERIFY(userCallLib_getDevById("R1"));
        }
    }

    void lookups()
    {
        announce("L1", "192.0.2.50");
        announce("L2", "192.0.2.50"); // same address: the address is L2's now, L1 holds none
        announce("l1", "192.0.2.51");
        QCOMPARE(QByteArray(userCallLib_getDevByIp(ip("192.0.2.50"))->devId), QByteArray("L2"));
        QCOMPARE(QByteArray(userCallLib_getDevById("l1")->devId), QByteArray("l1"));
        QVERIFY(!userCallLib_getDevById("L"));
        QVERIFY(!userCallLib_getDevById(nullptr));
        QVERIFY(!userCallLib_getDevByIp(ip("192.0.2.52")));
        const QList<s_lib_dev *> all = userCallLib_getAllDev();
        QCOMPARE(all.size(), 3);
        QCOMPARE(QByteArray(all.at(2)->devId), QByteArray("l1"));
        QCOMPARE(userCallLib_getDevById("L1")->ip, 0u);
    }

    void ptpEvents()
    {
        announce("P1", "192.0.2.60");
        const s_lib_dev *d = userCallLib_getDevById("P1");
        const uint32_t from = ip("192.0.2.60");
        QCOMPARE(announce(R"({"devId":"P1","event":"masterOffset","state":"3"})", from), 1);
        QCOMPARE(d->ptpState, 3);
        QCOMPARE(announce(R"({"event":"adjustFreq","ppm":"-12"})", from), 1);
        QCOMPARE(d->ppm, -12);
        QCOMPARE(announce(R"({"event":"adjustFreq","ppm":7})", from), 1);
        QCOMPARE(d->ppm, 7);
        QCOMPARE(announce(R"({"event":"adjustFreq","ppm":1e300})", from), 1);
        QCOMPARE(d->ppm, 0);
        QCOMPARE(announce(R"({"event":"other","ppm":"5"})", from), 0);
        QCOMPARE(announce(R"({"event":"masterOffset","state":"9"})", ip("192.0.2.61")), 0);
        QCOMPARE(announce("not json", from), 0);
        QCOMPARE(d->ptpState, 3);
        QVERIFY(m_rec.events.size() == 1); // addDev only
    }

    void expireAllDropsEverythingAtTheNextTick()
    {
        announce("Z1", "192.0.2.70");
        announce("Z2", "192.0.2.71");
        m_rec.clear();
        userCallLib_expireAll();
        QCOMPARE(userCallLib_getAllDev().size(), 2);
        userCallLib_tick(20);
        QCOMPARE(m_rec.eventTags(), QStringList({"delDev:Z1", "delDev:Z2"}));
        QVERIFY(userCallLib_getAllDev().isEmpty());
    }

    // The user's refresh: every device leaves, however soon it is heard again. Announcements read
    // after the refresh (even ones that came before it, waiting in the socket) bring their devices
    // back instead of keeping them.
    void expireAllIsNotUndoneByAnnouncements_data()
    {
        QTest::addColumn<QStringList>("heardBeforeTheTick");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("one device") << QStringList{"R1"}
                                    << QStringList{"delDev:R1", "delDev:R2", "delDev:R3", "addDev:R1"};
        QTest::newRow("every device") << QStringList{"R1", "R2", "R3"}
                                      << QStringList{"delDev:R1", "delDev:R2", "delDev:R3", "addDev:R1",
                                                     "addDev:R2", "addDev:R3"};
    }

    void expireAllIsNotUndoneByAnnouncements()
    {
        QFETCH(QStringList, heardBeforeTheTick);
        QFETCH(QStringList, events);
        const QStringList all{"R1", "R2", "R3"};
        for (int i = 0; i < all.size(); ++i)
            announce(all.at(i), QStringLiteral("192.0.2.%1").arg(80 + i));
        m_rec.clear();
        userCallLib_expireAll();
        for (const QString &id : heardBeforeTheTick)
            announce(id, QStringLiteral("192.0.2.%1").arg(80 + all.indexOf(id)));
        userCallLib_tick(20);
        QCOMPARE(m_rec.eventTags(), events);
        QCOMPARE(userCallLib_getAllDev().size(), heardBeforeTheTick.size());
        for (const QString &id : heardBeforeTheTick)
            QCOMPARE(userCallLib_getDevById(id.toUtf8().constData())->ttl.load(), LIB_TTL_MS - 20);
    }

    void sdpCodec()
    {
        const s_sdp sdp{ip("192.0.2.10"), ip("239.69.1.2"), 5004, 8, 3, 4294967295u};
        QCOMPARE(
            compact(sdpToJson(sdp)),
            QByteArray(R"({"chNum":"8","dstIp":"239.69.1.2","dstPort":"5004","rtpTsOffset":"4294967295",)"
                       R"("sampleByteNum":"3","srcIp":"192.0.2.10"})"));
        const s_sdp back = parseSdpJson(sdpToJson(sdp));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(&back), sizeof back),
                 QByteArray(reinterpret_cast<const char *>(&sdp), sizeof sdp));

        const s_sdp empty = parseSdpJson(QJsonObject());
        QCOMPARE(QList<uint32_t>({empty.srcIp, empty.dstIp, empty.dstPort, empty.chNum, empty.sampleByteNum,
                                  empty.rtpTsOffset}),
                 QList<uint32_t>({0, 0, 0, 0, 0, 0}));
        // Numbers are cut to the width of their field; non-texts read as 0.
        const s_sdp cut = parseSdpJson(QJsonObject{{"dstPort", "70000"},
                                                   {"chNum", "257"},
                                                   {"sampleByteNum", 3},
                                                   {"rtpTsOffset", "-1"},
                                                   {"dstIp", "239.1.2.3/32"}});
        QCOMPARE(int(cut.dstPort), 70000 & 0xFFFF);
        QCOMPARE(int(cut.chNum), 1);
        QCOMPARE(int(cut.sampleByteNum), 0);
        QCOMPARE(cut.rtpTsOffset, 0xFFFFFFFFu);
        QCOMPARE(cut.dstIp, ip("239.1.2.3"));
        QCOMPARE(QByteArray(ipToText(ip("255.0.10.1"))), QByteArray("255.0.10.1"));
    }
};

QTEST_GUILESS_MAIN(TestDevTable)
#include "tst_devtable.moc"
