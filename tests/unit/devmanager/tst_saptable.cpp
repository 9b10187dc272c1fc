// SAP stream table of the device-manager library: what the substring rules accept and read,
// and the life of a stream record.

#include "libfixture.h"

#include <QtTest>

namespace {

// SAP header: flags 0x20 (version 1, IPv4 origin, announcement), no authentication data,
// message id hash, origin address; then the payload type "application/sdp" and its NUL.
QByteArray sapHeader(uint8_t authWords = 0, bool ipv6 = false)
{
    // The fixed part is 8 bytes (flags, auth length, 2 hash bytes, 4 address bytes) and the
    // payload type takes 16, so with default arguments the SDP text starts at offset 24. The
    // mid(24) calls in this file rest on that sum. IPv6 adds 12 bytes, each authentication word 4.
    QByteArray h;
    h.append(char(ipv6 ? 0x30 : 0x20));
    h.append(char(authWords));
    h.append("\x12\x34", 2);
    h.append(QByteArray(ipv6 ? 16 : 4, '\x0a'));
    h.append(QByteArray(4 * authWords, '\x55'));
    // The explicit length 16 takes in the literal's terminating NUL; without it the constructor
    // would stop after 15 characters.
    return h + QByteArray("application/sdp", 16);
}

// Tests address these lines by index: 1 origin, 2 name, 3 group, 5 port, 6 format, 7 packet time,
// 8 clock, 9 offset. Inserting or moving a line here shifts every with() call.
QStringList baseLines()
{
    return {"v=0",
            "o=- 1 0 IN IP4 192.0.2.10",
            "s=Stage A",
            "c=IN IP4 239.69.1.1/32",
            "t=0 0",
            "m=audio 5004 RTP/AVP 98",
            "a=rtpmap:98 L24/48000/2",
            "a=ptime:1",
            "a=ts-refclk:ptp=IEEE1588-2008:00-1D-C1-FF-FE-12-34-56:0",
            "a=mediaclk:direct=1234"};
}

// The base lines with line i replaced by text (an empty text removes the line).
QStringList with(QList<QPair<int, QString>> changes, QStringList lines = baseLines())
{
    for (const auto &c : changes)
        lines[c.first] = c.second;
    // Removal waits until all changes are in, so the indexes in one call refer to the unshortened
    // list. An empty QString equals a null one, so "" is removed too.
    lines.removeAll(QString());
    return lines;
}

QByteArray sap(const QStringList &lines, const char *eol = "\r\n")
{
    // join() only puts line ends between lines; the extra one closes the last line. Cases that
    // need an unterminated last line append it themselves.
    return sapHeader() + lines.join(QLatin1String(eol)).toUtf8() + eol;
}

int handleSap(const QByteArray &d)
{
    return userCallLib_handleUdp_sap(d.constData(), int(d.size()), ip("192.0.2.10"), 9875);
}

// Flattens a record into one string, so that a table row can state all expected fields at once and
// a failed comparison shows which one differs. The order must match the column comment in
// sapCases_data().
QString summary(const s_lib_mcast *m)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9|%10")
        .arg(QString::fromUtf8(m->name), QString::fromLatin1(ipToText(m->sdp.srcIp)),
             QString::fromLatin1(ipToText(m->sdp.dstIp)))
        .arg(m->sdp.dstPort)
        .arg(m->sdp.chNum)
        .arg(m->sdp.sampleByteNum)
        .arg(m->sampleRate)
        .arg(m->pFrameNum)
        .arg(QString::fromLatin1(m->clockId))
        .arg(m->sdp.rtpTsOffset);
}

} // namespace

class TestSapTable : public QObject
{
    Q_OBJECT

private:
    LibRecorder m_rec;

private slots:
    void init()
    {
        // Runs before each test function and each data row. The recorder is cleared second, so
        // that nothing recorded while the library is emptied counts towards the next test.
        emptyLibrary();
        m_rec.clear();
    }

    void sapCases_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        // name|src|dst|port|channels|bytes|rate|frames|clock|offset, or empty when rejected
        QTest::addColumn<QString>("record");

        // What the base lines yield after the name: L24 gives 24 / 8 = 3 bytes, and 48000 Hz for 1
        // ms gives 48 frames.
        const QString base = "|192.0.2.10|239.69.1.1|5004|2|3|48000|48|00-1D-C1-FF-FE-12-34-56|1234";
        QTest::newRow("CRLF: no carriage return in the name") << sap(baseLines()) << "Stage A" + base;
        QTest::newRow("LF line ends") << sap(baseLines(), "\n") << "Stage A" + base;
        // Origin and connection lines carry other addresses here, so a record built from them
        // would show. The filter names the group first and the source second.
        QTest::newRow("source-filter wins")
            << sap(with({{1, "o=- 1 0 IN IP4 10.0.0.1"}, {3, "c=IN IP4 239.9.9.9/32"}})
                       << "a=source-filter: incl IN IP4 239.1.2.3 192.168.1.5",
                   "\n")
            << "Stage A|192.168.1.5|239.1.2.3|5004|2|3|48000|48|00-1D-C1-FF-FE-12-34-56|1234";
        QTest::newRow("address without /32")
            << sap(with({{3, "c=IN IP4 239.69.1.1"}}), "\n") << "Stage A" + base;
        QTest::newRow("one channel, 8-bit")
            << sap(with({{6, "a=rtpmap:98 L8/48000/1"}}), "\n")
            << "Stage A|192.0.2.10|239.69.1.1|5004|1|1|48000|48|00-1D-C1-FF-FE-12-34-56|1234";
        QTest::newRow("8 channels, 32-bit")
            << sap(with({{6, "a=rtpmap:98 L32/48000/8"}}), "\n")
            << "Stage A|192.0.2.10|239.69.1.1|5004|8|4|48000|48|00-1D-C1-FF-FE-12-34-56|1234";
        // Together with the two rows above, these four fix the limits: 1 to 8 channels and 1 to 4
        // whole bytes per sample. 40 bits would be 5 bytes, 4 bits none.
        QTest::newRow("9 channels") << sap(with({{6, "a=rtpmap:98 L24/48000/9"}})) << QString();
        QTest::newRow("0 channels") << sap(with({{6, "a=rtpmap:98 L24/48000/0"}})) << QString();
        QTest::newRow("40-bit samples") << sap(with({{6, "a=rtpmap:98 L40/48000/2"}})) << QString();
        QTest::newRow("4-bit samples") << sap(with({{6, "a=rtpmap:98 L4/48000/2"}})) << QString();
        QTest::newRow("port 0") << sap(with({{5, "m=audio 0 RTP/AVP 98"}})) << QString();
        QTest::newRow("port 65536 wraps to 0") << sap(with({{5, "m=audio 65536 RTP/AVP 98"}})) << QString();
        QTest::newRow("no ptime") << sap(with({{7, ""}})) << QString();
        QTest::newRow("no ts-refclk")
            << sap(with({{8, "a=ts-refclk:localmac=00-1D-C1-12-34-56"}})) << QString();
        QTest::newRow("no mediaclk") << sap(with({{9, "a=mediaclk:sender"}})) << QString();
        QTest::newRow("no s=") << sap(with({{2, ""}})) << QString();
        // The name must end in a line feed, so an s= line cut off by the end of the datagram
        // rejects the whole announcement. The clock identity further down has no such need.
        QTest::newRow("s= without a line feed")
            << sapHeader() + sap(with({{2, ""}})).mid(24) + "s=last" << QString();
        QTest::newRow("no m=audio") << sap(with({{5, "m=video 5004 RTP/AVP 98"}})) << QString();
        QTest::newRow("no rtpmap") << sap(with({{6, ""}})) << QString();
        QTest::newRow("rtpmap without L") << sap(with({{6, "a=rtpmap:98 AM824/48000/2"}})) << QString();
        // Without its channel count an rtpmap line means one channel; only that line is read.
        const QString mono = "|192.0.2.10|239.69.1.1|5004|1|3|48000|48|00-1D-C1-FF-FE-12-34-56|1234";
        QTest::newRow("rtpmap without channels")
            << sap(with({{6, "a=rtpmap:98 L24/48000"}})) << "Stage A" + mono;
        QTest::newRow("rtpmap without channels, LF")
            << sap(with({{6, "a=rtpmap:98 L24/48000"}}), "\n") << "Stage A" + mono;
        // The next line holds the slash of RTP/AVP. A search for the channel count that ran past
        // the line end would find it and read "AVP" as a number.
        QTest::newRow("rtpmap without channels before RTP/AVP")
            << sap(with({{5, "a=rtpmap:96 L24/48000"}, {6, "m=audio 5004 RTP/AVP 96"}}))
            << "Stage A" + mono;
        QTest::newRow("rtpmap without rate")
            << sap(with({{5, "a=rtpmap:96 L24"}, {6, "m=audio 5004 RTP/AVP 96"}})) << QString();
        // The rtpmap line has no L format, but the m= line after it does. Rejection shows that the
        // search for L stops at the end of the rtpmap line.
        QTest::newRow("L only on a later line")
            << sap(with({{5, "a=rtpmap:96 AM824/48000/2"}, {6, "m=audio 5004 RTP/AVP 96 L24/48000/2"}}))
            << QString();
        QTest::newRow("two blanks after IP4")
            << sap(with({{1, "o=- 1 0 IN IP4  192.0.2.10"}, {3, "c=IN IP4  239.69.1.1/32"}}), "\n")
            << "Stage A" + base;
        QTest::newRow("source-filter with two blanks")
            << sap(with({{1, "o=- 1 0 IN IP4 10.0.0.1"}})
                       << "a=source-filter: incl IN IP4  239.1.2.3 192.168.1.5",
                   "\n")
            << "Stage A|192.168.1.5|239.1.2.3|5004|2|3|48000|48|00-1D-C1-FF-FE-12-34-56|1234";
        // Addresses count only after "IN IP4". The datagram's sender, though known to the handler,
        // does not stand in for a missing source; the next row shows the same for a zero one.
        QTest::newRow("no origin or connection address")
            << sap(with({{1, "o=- 1 0"}, {3, "c=239.69.1.1"}})) << QString();
        QTest::newRow("source address 0") << sap(with({{1, "o=- 1 0 IN IP4 0.0.0.0"}})) << QString();
        QTest::newRow("source-filter without source")
            << sap(QStringList{"s=X", "m=audio 5004 RTP/AVP 98", "a=rtpmap:98 L24/48000/2", "a=ptime:1",
                               "a=ts-refclk:ptp=IEEE1588-2008:00-1D-C1-FF-FE-12-34-56", "a=mediaclk:direct=0",
                               "a=source-filter: incl IN IP4 239.1.2.3"},
                   "\n")
            << QString();
        // The first ptime wins as well: 0.25 ms at 48000 Hz would give 12 frames, not 48.
        QTest::newRow("first m=audio and rtpmap win")
            << sap(baseLines() +
                       QStringList{"m=audio 6000 RTP/AVP 97", "a=rtpmap:97 L16/96000/8", "a=ptime:0.25"},
                   "\n")
            << "Stage A" + base;
        // Line order does not matter. 44100 Hz for 1 ms is 44.1 frames, stored as 44.
        QTest::newRow("rtpmap before m=audio")
            << sap(with({{5, "a=rtpmap:96 L16/44100/4"}, {6, "m=audio 5006 RTP/AVP 96"}}), "\n")
            << "Stage A|192.0.2.10|239.69.1.1|5006|4|2|44100|44|00-1D-C1-FF-FE-12-34-56|1234";
        QTest::newRow("ptime 0.125 ms")
            << sap(with({{7, "a=ptime:0.125"}}), "\n")
            << "Stage A|192.0.2.10|239.69.1.1|5004|2|3|48000|6|00-1D-C1-FF-FE-12-34-56|1234";
        // 96000 * 0.333 / 1000 is 31.968; the fraction is cut off, not rounded.
        QTest::newRow("96 kHz, 0.333 ms")
            << sap(with({{6, "a=rtpmap:98 L24/96000/2"}, {7, "a=ptime:0.333"}}), "\n")
            << "Stage A|192.0.2.10|239.69.1.1|5004|2|3|96000|31|00-1D-C1-FF-FE-12-34-56|1234";
        // Numbers beyond int are held at int's ends, never wrapped.
        QTest::newRow("rate of ten digits")
            << sap(with({{6, "a=rtpmap:98 L24/9999999999/2"}}), "\n")
            << "Stage A|192.0.2.10|239.69.1.1|5004|2|3|2147483647|2147483|00-1D-C1-FF-FE-12-34-56|1234";
        QTest::newRow("rate below INT_MIN")
            << sap(with({{6, "a=rtpmap:98 L24/-9999999999/2"}}), "\n")
            << "Stage A|192.0.2.10|239.69.1.1|5004|2|3|-2147483648|-2147482|00-1D-C1-FF-FE-12-34-56|1234";
        // Cuts base before its frame field and puts 0 there. The search includes both bars, so it
        // cannot hit the rate 48000. The announcement is still accepted.
        QTest::newRow("ptime 1e30") << sap(with({{7, "a=ptime:1e30"}}), "\n")
                                    << "Stage A" + base.left(base.lastIndexOf("|48|")) +
                                           "|0|00-1D-C1-FF-FE-12-34-56|1234";
        // Even held at int's upper end, the width is far beyond four bytes.
        QTest::newRow("width of twenty digits")
            << sap(with({{6, "a=rtpmap:98 L99999999999999999999/48000/2"}})) << QString();
        QTest::newRow("offset in hex")
            << sap(with({{9, "a=mediaclk:direct=0x10"}}), "\n")
            << "Stage A|192.0.2.10|239.69.1.1|5004|2|3|48000|48|00-1D-C1-FF-FE-12-34-56|16";
        // The text ends inside the identity, with no line end behind it. What is there is kept: 5
        // characters instead of the usual 23.
        QTest::newRow("short clock identity at the end of the datagram")
            << sapHeader() + sap(with({{8, ""}}), "\n").mid(24) + "a=ts-refclk:ptp=IEEE1588-2008:00-1D"
            << "Stage A|192.0.2.10|239.69.1.1|5004|2|3|48000|48|00-1D|1234";
        QTest::newRow("name longer than its field")
            << sap(with({{2, "s=" + QString(70, 'n')}}), "\n") << QString(63, 'n') + base;
        // One authentication word moves the payload type from offset 8 to 12; the IPv6 origin of
        // the next row moves it to 20. Both are refused although the SDP text itself is good.
        QTest::newRow("authentication data") << sapHeader(1) + sap(baseLines()).mid(24) << QString();
        QTest::newRow("IPv6 origin") << sapHeader(0, true) + sap(baseLines()).mid(24) << QString();
        QTest::newRow("other payload type")
            << sap(baseLines()).replace("application/sdp", "application/sdx") << QString();
        // Offset 23 is the NUL after "application/sdp": 8 header bytes plus 15 characters.
        QTest::newRow("payload type without NUL") << sap(baseLines()).replace(23, 1, "\n") << QString();
        QTest::newRow("header only") << sapHeader() << QString();
        QTest::newRow("shorter than a header") << sapHeader().left(20) << QString();
    }

    void sapCases()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(QString, record);
        QCOMPARE(handleSap(datagram), 0); // false in every case
        const QList<s_lib_mcast *> all = userCallLib_getAllMcast();
        if (record.isEmpty()) {
            // The return value is the same for accepted and rejected datagrams, so a rejection
            // shows only in the empty table and the absence of events.
            QVERIFY(all.isEmpty());
            QVERIFY(m_rec.events.isEmpty());
            return;
        }
        QCOMPARE(all.size(), 1);
        QCOMPARE(summary(all.first()), record);
        // The text is stored as received, line ends included. This holds for rows shorter than the
        // field; sdpTextIsCutToItsField() covers longer ones.
        QCOMPARE(QByteArray(all.first()->sdpText), datagram.mid(24));
        QCOMPARE(all.first()->ttl.load(), LIB_TTL_MS);
        QCOMPARE(userCallLib_getMcastByIp(all.first()->sdp.dstIp), all.first());
    }

    void addRefreshAndAgeing()
    {
        handleSap(sap(baseLines(), "\n"));
        QCOMPARE(m_rec.events.size(), 1);
        // Numbers travel as strings in the event. The add event is raised without the mutex,
        // unlike the delete event at the end of this test.
        QCOMPARE(
            compact(m_rec.events.first()),
            QByteArray(R"({"_mutexHeld":false,"name":"Stage A","ops":"addMcast","sdp":{"chNum":"2",)"
                       R"("dstIp":"239.69.1.1","dstPort":"5004","rtpTsOffset":"1234","sampleByteNum":"3",)"
                       R"("srcIp":"192.0.2.10"}})"));
        s_lib_mcast *m = userCallLib_getMcastByIp(ip("239.69.1.1"));
        QVERIFY(m);
        m_rec.clear();

        // Same group, another name and width: replaced without an event.
        for (int i = 0; i < 3000; ++i)
            userCallLib_tick(20);
        // 3000 ticks of 20 use up 60000 of the record's life before this refresh.
        handleSap(sap(with({{2, "s=Renamed"}, {6, "a=rtpmap:98 L16/48000/2"}}), "\n"));
        QVERIFY(m_rec.events.isEmpty());
        // The record is updated in place, so a pointer taken earlier stays valid and sees the new
        // values.
        QCOMPARE(userCallLib_getMcastByIp(ip("239.69.1.1")), m);
        QCOMPARE(QByteArray(m->name), QByteArray("Renamed"));
        QCOMPARE(int(m->sdp.sampleByteNum), 2);
        QCOMPARE(m->ttl.load(), LIB_TTL_MS);

        // 5999 * 20 = 119980, one tick short of expiry. Had the refresh not restored the full
        // life, the record would have gone halfway through this loop.
        for (int i = 0; i < 5999; ++i)
            userCallLib_tick(20);
        QVERIFY(m_rec.events.isEmpty());
        userCallLib_tick(20);
        QCOMPARE(m_rec.eventTags(), QStringList{"delMcast:Renamed"});
        QCOMPARE(m_rec.events.first().value("_mutexHeld").toBool(), true);
        QCOMPARE(m_rec.events.first().value("sdp").toObject().value("dstIp").toString(),
                 QStringLiteral("239.69.1.1"));
        QVERIFY(!userCallLib_getMcastByIp(ip("239.69.1.1")));
    }

    // An empty name is valid and must not mark a slot as free. Otherwise the second announcement
    // would take over the first one's slot, and the third would be added as new instead of
    // refreshing it.
    void emptyNameKeepsItsSlot()
    {
        handleSap(sap(with({{2, "s="}, {3, "c=IN IP4 239.69.1.1"}}), "\n"));
        handleSap(sap(with({{3, "c=IN IP4 239.69.1.2"}}), "\n"));
        handleSap(sap(with({{2, "s="}, {3, "c=IN IP4 239.69.1.1"}}), "\n"));
        QCOMPARE(m_rec.eventTags(), QStringList({"addMcast:", "addMcast:Stage A"}));
        const QList<s_lib_mcast *> all = userCallLib_getAllMcast();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0)->sdp.dstIp, ip("239.69.1.1"));
        QCOMPARE(all.at(1)->sdp.dstIp, ip("239.69.1.2"));
    }

    void fullTable()
    {
        // Splitting i over the last two octets gives each announcement its own group: i = 300
        // becomes 239.70.1.44.
        for (int i = 0; i < LIB_MAX_MCAST; ++i)
            handleSap(
                sap(with({{3, QStringLiteral("c=IN IP4 239.70.%1.%2").arg(i / 256).arg(i % 256)}}), "\n"));
        QCOMPARE(userCallLib_getAllMcast().size(), LIB_MAX_MCAST);
        m_rec.clear();
        // With no slot left, a new group is dropped silently, and no older record makes room for
        // it.
        handleSap(sap(with({{3, "c=IN IP4 239.71.0.0"}}), "\n"));
        QVERIFY(!userCallLib_getMcastByIp(ip("239.71.0.0")));
        QVERIFY(m_rec.events.isEmpty());
        // A full table still takes updates for groups it already holds; the lookup must come
        // before the search for a free slot.
        handleSap(sap(with({{2, "s=Known"}, {3, "c=IN IP4 239.70.0.9"}}), "\n"));
        QCOMPARE(QByteArray(userCallLib_getMcastByIp(ip("239.70.0.9"))->name), QByteArray("Known"));
    }

    void sdpTextIsCutToItsField()
    {
        QStringList lines = baseLines();
        // Each padding line is 12 + 40 characters plus a line feed, so 40 of them add 2120 bytes.
        // They follow the base lines, which leaves the fields to be read near the start.
        for (int i = 0; i < 40; ++i)
            lines.append(QStringLiteral("a=x-padding:%1").arg(QString(40, 'p')));
        const QByteArray d = sap(lines, "\n");
        QVERIFY(d.size() - 24 > 1472);
        handleSap(d);
        const s_lib_mcast *m = userCallLib_getMcastByIp(ip("239.69.1.1"));
        QVERIFY(m);
        // 1471 characters remain, one fewer than 1472, which leaves room for the terminating NUL.
        QCOMPARE(QByteArray(m->sdpText), d.mid(24, 1471));
    }
};

// Runs on QCoreApplication, so no display is needed. The moc include below is required because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSapTable)
#include "tst_saptable.moc"
