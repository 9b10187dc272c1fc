// Rules of the clock, network and level overview pages: bandwidth, uptime, temperature, levels,
// priorities, clock texts, model names, the second-unit probe and the warning states.

#include "core/devmodellists.h"
#include "offline/offlinedevice.h"
#include "overview/core/bandwidthestimate.h"
#include "overview/core/clockrowrules.h"
#include "overview/core/companionprobe.h"
#include "overview/core/netwarnings.h"
#include "overview/core/overviewtexts.h"

#include <QtTest>

#include <limits>

using namespace OverviewTexts;

namespace {

// Heap-allocates a device that the caller must delete; the tests that put devices into a project
// list do so with qDeleteAll. The defaults of 48000 Hz and 12 frames make 4000 packets per second
// with 3 bytes per sample, so a test names a format just where it matters.
Device_t *device(const QString &id, int rate = 48000, int frames = 12, int bytes = 3)
{
    auto *d = new Device_t;
    d->devId = id;
    d->sampleRate = rate;
    d->pFrameNum = frames;
    d->sampleByteNum = bytes;
    return d;
}

// Adds a route to the receiving device: the list belongs to the receiver, and the entry names its
// source by device id, not by pointer. That is why a route can point to an id that no device in
// the project has.
void route(Device_t *to, const QString &from, int srcCh, int dstCh)
{
    to->ucastRouteList.append(new OfflineUcastRoute{from, srcCh, dstCh});
}

QStringList repeated(int n, const QString &value)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << value;
    return list;
}

uint32_t ip4(int a, int b, int c, int d)
{
    return uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(c) << 8 | uint32_t(d);
}

} // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data fills a table first,
// and its namesake then runs once per row, so both names of a pair must stay matched. No slot
// keeps anything in the object: each builds its own devices, warnings or texts, so the order of
// the tests does not matter.
class TestOverviewRules : public QObject
{
    Q_OBJECT

private slots:
    // The loads fit packets per second times (payload bytes + 54), divided by 1000. For 8 channels
    // at 48000/12 that is 4000 * (8 * 3 * 12 + 54) / 1000 = 1368. The text divides the load by 100
    // and keeps one decimal, so 1368 reads 13.7.
    void bandwidth_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("load");
        QTest::addColumn<QString>("asReceived");
        QTest::newRow("8 ch 48k/12") << 48000 << 12 << 3 << 8 << 1368 << "13.7/0.0 Mbps";
        QTest::newRow("2 ch 48k/48") << 48000 << 48 << 3 << 2 << 342 << "3.4/0.0 Mbps";
        QTest::newRow("96k/6 ch 1") << 96000 << 6 << 4 << 1 << 1248 << "12.5/0.0 Mbps";
        // Zero and negative frame counts and a zero rate must all give load 0, as there is no
        // packet rate to compute from them.
        QTest::newRow("no frames") << 48000 << 0 << 3 << 8 << 0 << "0.0/0.0 Mbps";
        QTest::newRow("negative frames") << 48000 << -12 << 3 << 8 << 0 << "0.0/0.0 Mbps";
        QTest::newRow("no rate") << 0 << 12 << 3 << 8 << 0 << "0.0/0.0 Mbps";
        // A project file or device may give any format: the load is held to int, never wrapped.
        const int top = std::numeric_limits<int>::max();
        const int bottom = std::numeric_limits<int>::min();
        // The products here go far beyond int, so the result stops at INT_MAX; 2147483647 / 100
        // then shows as 21474836.5.
        QTest::newRow("every number INT_MAX") << top << 1 << top << top << top << "21474836.5/0.0 Mbps";
        // A negative byte count makes the product negative, and the load stops at INT_MIN instead
        // of turning positive.
        QTest::newRow("INT_MIN bytes") << top << 1 << bottom << top << bottom << "-21474836.5/0.0 Mbps";
        // Rate and frames are equal, so there is one packet per second. Its size is beyond int,
        // but the result after the division is not: (32 * 2147483647 + 54) / 1000 = 68719476. The
        // intermediate steps therefore need more than 32 bits, and holding them to int too early
        // would fail this row.
        QTest::newRow("INT_MAX frames, 8 x 32 bits")
            << top << top << 4 << 8 << 68719476 << "687194.8/0.0 Mbps";
    }
    void bandwidth()
    {
        QFETCH(int, rate);
        QFETCH(int, frames);
        QFETCH(int, bytes);
        QFETCH(int, channels);
        QFETCH(int, load);
        QFETCH(QString, asReceived);
        QCOMPARE(streamLoad(rate, frames, bytes, channels), load);
        QCOMPARE(bandwidthText(load, 0), asReceived);
    }

    // Unicast load is worked out from the receivers' route lists in both directions: what a device
    // receives comes from its own routes, what it sends from the routes of others that name it.
    // Channels are counted per distinct destination when receiving and per distinct source when
    // sending.
    void offlineEstimateCountsRoutesAndChannels()
    {
        // One source channel routed to two receive channels: two channels received, one sent.
        QList<Device_t *> project{device(QStringLiteral("TX-1")), device(QStringLiteral("RX-1")),
                                  device(QStringLiteral("ZERO-1"), 48000, 0)};
        route(project[1], QStringLiteral("TX-1"), 0, 0);
        route(project[1], QStringLiteral("TX-1"), 0, 1);
        route(project[1], QStringLiteral("RX-1"), 3, 3);   // loop-back: not counted
        route(project[1], QStringLiteral("GONE-1"), 0, 2); // source not in the project
        route(project[1], QStringLiteral("ZERO-1"), 0, 4); // no frames per packet: adds nothing
        // Of the five routes two count, both from TX-1, and they share one two-channel load: 4000
        // * (2 * 3 * 12 + 54) / 1000 = 504. Two separate one-channel loads would give 2 * 360 =
        // 720, because the fixed part of each packet would be counted twice.
        const BandwidthTotals rx = BandwidthEstimate::offline(project[1], project, {});
        QCOMPARE(rx.rx, qint64(streamLoad(48000, 12, 3, 2)));
        // The loop-back route names RX-1 as its own source, so it would show up here if it were
        // counted as sent.
        QCOMPARE(rx.tx, qint64(0));
        const BandwidthTotals tx = BandwidthEstimate::offline(project[0], project, {});
        // Source channel 0 feeds two destinations but is sent once, so the load is that of one
        // channel, 360, and not the 504 on the receiving side.
        QCOMPARE(tx.tx, qint64(streamLoad(48000, 12, 3, 1)));
        QCOMPARE(tx.rx, qint64(0));
        qDeleteAll(project);
    }

    // A multicast stream is carried whole: a receiver that takes three of its four channels still
    // gets the load of all four, and three routes to one stream do not add up to three loads.
    void offlineEstimateCountsEachMulticastStreamOnce()
    {
        // The sender has 48 frames per packet and the receiver 12, so the test shows whose format
        // is used. The sender's gives 1000 * (4 * 3 * 48 + 54) / 1000 = 630, the receiver's would
        // give 792.
        QList<Device_t *> project{device(QStringLiteral("TX-1"), 48000, 48), device(QStringLiteral("RX-1"))};
        auto *stream = new OfflineMcast;
        stream->mcastName = QStringLiteral("Main");
        stream->chNum = 4;
        stream->srcDevId = QStringLiteral("TX-1");
        project[0]->mcastList.append(stream);
        // The same stream object is in the sender's own list and in the project-wide list passed
        // to the estimate; it must not be counted once for each.
        QList<OfflineMcast *> streams{stream};
        for (int ch = 0; ch < 3; ++ch) {
            auto *r = new OfflineMcastRoute;
            r->mcastName = QStringLiteral("Main");
            r->srcDevId = QStringLiteral("TX-1");
            r->srcChId = ch;
            r->dstChId = ch;
            project[1]->mcastRouteList.append(r);
        }
        const qint64 load = streamLoad(48000, 48, 3, 4);
        QCOMPARE(BandwidthEstimate::offline(project[1], project, streams).rx, load);
        QCOMPARE(BandwidthEstimate::offline(project[0], project, streams).tx, load);
        qDeleteAll(project);
    }

    // The third column is the text read back into seconds, so each row checks both directions. The
    // seconds are cast to qint64 because Qt Test requires the value's type to match the declared
    // column.
    void uptime_data()
    {
        QTest::addColumn<QString>("uptime");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds");
        // The fraction is cut off, not rounded: 3903.9 becomes 3903 = 1 * 3600 + 5 * 60 + 3.
        // Minutes and seconds are not padded with zeros.
        QTest::newRow("fraction") << "3903.9"
                                  << "1:5:3" << qint64(3903);
        // Hours do not roll over into days: 90061 = 25 * 3600 + 60 + 1.
        QTest::newRow("over a day") << "90061"
                                    << "25:1:1" << qint64(90061);
        QTest::newRow("zero") << "0"
                              << "0:0:0" << qint64(0);
        QTest::newRow("blanks") << " 61 "
                                << "0:1:1" << qint64(61);
        // Empty, non-numeric, negative and huge input all give the dash text, which reads back as
        // -1. That keeps an unknown uptime apart from a real 0.
        QTest::newRow("empty") << ""
                               << "——" << qint64(-1);
        QTest::newRow("not a number") << "abc"
                                      << "——" << qint64(-1);
        QTest::newRow("negative") << "-5"
                                  << "——" << qint64(-1);
        QTest::newRow("huge") << "1e300"
                              << "——" << qint64(-1);
    }
    void uptime()
    {
        QFETCH(QString, uptime);
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        QCOMPARE(uptimeText(uptime), text);
        QCOMPARE(uptimeSeconds(text), seconds);
    }

    void uptimeCellWithoutTime()
    {
        QCOMPARE(uptimeSeconds(QStringLiteral("——")), -1);
        QCOMPARE(uptimeSeconds(QStringLiteral("NA")), -1);
        // An unreadable part between the colons counts as 0 and does not spoil the rest, so this
        // is 3600 + 0 + 3. Text without the colons, such as NA, gives -1.
        QCOMPARE(uptimeSeconds(QStringLiteral("1:x:3")), 3603);
    }

    // The input is in thousandths of a degree. Above 80 the state is 1 and above 85 it is 2, with
    // both limits themselves still on the milder side. tipType is 0 for a normal and for a warm
    // device alike, so it cannot tell whether there is a warning; state and show do.
    void temperatureRule_data()
    {
        QTest::addColumn<QString>("temp");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("tipType");
        QTest::addColumn<QString>("message");
        QTest::newRow("normal") << "41500"
                                << "41.5℃" << 0 << 0 << "";
        QTest::newRow("missing") << ""
                                 << "0℃" << 0 << 0 << "";
        // The reading must be a whole number of thousandths. A value already in degrees is not
        // accepted and counts as 0, like a missing one.
        QTest::newRow("degrees, not thousandths") << "41.5"
                                                  << "0℃" << 0 << 0 << "";
        QTest::newRow("80.0 is fine") << "80000"
                                      << "80℃" << 0 << 0 << "";
        QTest::newRow("warm") << "80100"
                              << "80.1℃" << 1 << 0
                              << "Box temperature is too high, please pay attention to heat dissipation";
        // The raw value is just above 85, but the shown value is 85, and the state agrees with
        // what the user sees: warm, not hot.
        QTest::newRow("85.001 rounds to 85")
            << "85001"
            << "85℃" << 1 << 0 << "Box temperature is too high, please pay attention to heat dissipation";
        QTest::newRow("hot") << "85100"
                             << "85.1℃" << 2 << 1
                             << "Box temperature is abnormal, please check the equipment";
    }
    void temperatureRule()
    {
        QFETCH(QString, temp);
        QFETCH(QString, shown);
        QFETCH(int, state);
        QFETCH(int, tipType);
        QFETCH(QString, message);
        const double t = temperature(temp);
        QCOMPARE(temperatureText(t), shown);
        const TemperatureState s = checkTemperature(t, QStringLiteral("Box"), false);
        QCOMPARE(s.state, state);
        QCOMPARE(s.tipType, tipType);
        QCOMPARE(s.show, state != 0);
        QCOMPARE(s.message, message);
    }

    void temperatureMessageInChinese()
    {
        QCOMPARE(checkTemperature(90, QStringLiteral("Box"), true).message,
                 QStringLiteral("Box 温度异常，请检查设备"));
    }

    // Values are joined by slashes, eight to a line. Fractions are cut towards zero, and a dash
    // stands for a level below -70 or one too large for int.
    void levelText_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fontSize");
        // -70.9 is cut to -70 before it is compared with the floor, so it still shows as a number,
        // while -71 in the next row becomes a dash.
        QTest::newRow("rules") << QStringList{"-inf", "-12.5", "-70.9", "3"} << "-/-12/-70/3" << 16;
        // Text that is not a number shows as 0, not as a dash, and -0.4 loses its sign when cut.
        QTest::newRow("below -70") << QStringList{"-71", "abc", "", "-0.4"} << "-/0/0/0" << 16;
        QTest::newRow("too large") << QStringList{"1e12", "2147483647"} << "-/2147483647" << 16;
        QTest::newRow("nine") << repeated(9, QStringLiteral("0")) << "0/0/0/0/0/0/0/0\n0" << 15;
        QTest::newRow("eight") << repeated(8, QStringLiteral("1")) << "1/1/1/1/1/1/1/1" << 16;
        QTest::newRow("empty") << QStringList{} << "" << 16;
        const QString line = QStringLiteral("-6/-6/-6/-6/-6/-6/-6/-6");
        // The text stops after four lines, 32 values, so the 33rd is left out. The font size still
        // goes by the full count of 33.
        QTest::newRow("33 values") << repeated(33, QStringLiteral("-6")) << repeated(4, line).join('\n')
                                   << 12;
        QTest::newRow("24 values") << repeated(24, QStringLiteral("-6")) << repeated(3, line).join('\n')
                                   << 14;
    }
    void levelText()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, text);
        QFETCH(int, fontSize);
        // The namespace must be spelled out here: inside the class the plain name finds this slot,
        // which hides the function under test.
        QCOMPARE(OverviewTexts::levelText(values), text);
        QCOMPARE(levelFontSize(values.size()), fontSize);
    }

    // Accepted are 0 to 255, with leading zeros allowed up to three digits when the value is not
    // zero. So 01 and 001 pass, while zero must be written as a single 0.
    void priority_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        for (const char *ok : {"0", "01", "001", "255", "128"})
            QTest::newRow(ok) << ok << true;
        // The empty string needs a row name of its own, or its row could not be told apart in the
        // test output.
        for (const char *refused : {"", "00", "000", "256", "999", "1000", "12a", "-1"})
            QTest::newRow(*refused ? refused : "empty") << refused << false;
    }
    void priority()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(priorityAccepted(text), accepted);
    }

    // The role comes from comparing the device's own clock id with the grandmaster's, and a domain
    // above 0 is added in brackets. Lock depends on both role and state: state 0 counts as locked
    // for a grandmaster but not for a slave, which is locked in state 2.
    void clockTexts_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("priority");
        QTest::addColumn<int>("domain");
        QTest::addColumn<bool>("ownGrandmaster");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("sync");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("shownPriority");
        QTest::addColumn<bool>("editable");
        QTest::newRow("master in state 0") << "kvr208" << 128 << 0 << true << 0 << "locked"
                                           << "Master"
                                           << "128" << true;
        QTest::newRow("slave locked") << "kvr208" << 255 << -1 << false << 2 << "locked"
                                      << "Slave"
                                      << "255" << true;
        // 256 is just beyond the priority range, so a dash is shown. The cell stays editable,
        // which lets the user set a valid value.
        QTest::newRow("slave unlocked") << "kvr208" << 256 << 0 << false << 3 << "unlock"
                                        << "Slave"
                                        << "—" << true;
        QTest::newRow("not reported") << "kvr208" << -1 << 3 << true << 0 << "locked"
                                      << "Master (3)"
                                      << "—" << true;
        // A virtual card is shown as Slave even when its own clock id is the grandmaster's, and
        // its priority is neither shown nor editable. A valid priority of 10 in the input makes no
        // difference.
        QTest::newRow("virtual card") << "vPcmDock" << 10 << 0 << true << 0 << "locked"
                                      << "Slave"
                                      << "NA" << false;
        QTest::newRow("unknown model") << "kPan" << 10 << 0 << false << 0 << "unlock"
                                       << "Slave"
                                       << "NA" << false;
    }
    void clockTexts()
    {
        QFETCH(QString, model);
        QFETCH(int, priority);
        QFETCH(int, domain);
        QFETCH(bool, ownGrandmaster);
        QFETCH(int, state);
        QFETCH(QString, sync);
        QFETCH(QString, role);
        QFETCH(QString, shownPriority);
        QFETCH(bool, editable);
        ClockRowInput in;
        in.model = model;
        in.ptpPriority = priority;
        in.ptpDomain = domain;
        in.myClkId = QStringLiteral("00-1D-C1-FF-FE-00-00-0A");
        // The two ids differ in the last byte alone, so the comparison has to cover the whole id.
        in.gmClkId = ownGrandmaster ? in.myClkId : QStringLiteral("00-1D-C1-FF-FE-00-00-01");
        in.ptpState = state;
        in.ppm = -7;
        const ClockRowTexts t = ClockRowRules::onlineTexts(in, false);
        QCOMPARE(t.sync, sync);
        QCOMPARE(t.masterSlave, role);
        QCOMPARE(t.priority, shownPriority);
        QCOMPARE(t.editable, editable);
        QCOMPARE(t.ppm, QStringLiteral("-7"));
        const ClockRowTexts cn = ClockRowRules::onlineTexts(in, true);
        QCOMPARE(cn.sync,
                 sync == QLatin1String("locked") ? QStringLiteral("已同步") : QStringLiteral("未同步"));
        // Checks just the start of the Chinese role, because a domain such as (3) may follow it.
        QVERIFY(cn.masterSlave.startsWith(role.startsWith(QLatin1String("Master")) ? QStringLiteral("主")
                                                                                   : QStringLiteral("从")));
    }

    // Display names come from a case-sensitive lookup, and a model not found there is shown
    // unchanged. vpcmdock in lower case is therefore neither renamed nor taken for a virtual card,
    // unlike vPcmDock.
    void modelNames_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("notVirtual");
        QTest::newRow("vPcmDock") << "vPcmDock"
                                  << "VPX" << false;
        QTest::newRow("VPX") << "VPX"
                             << "VPX" << false;
        QTest::newRow("pyxule") << "pyxule"
                                << "PYXU8" << true;
        QTest::newRow("kvr0808") << "kvr0808"
                                 << "KVR0808" << true;
        QTest::newRow("KVR0808") << "KVR0808"
                                 << "KVR0808" << true;
        QTest::newRow("bridgebox") << "bridgebox_4i4o"
                                   << "BRB4" << true;
        QTest::newRow("pillarcone") << "pillarcone"
                                    << "PillarCone" << true;
        QTest::newRow("4917") << "4917"
                              << "HVT19" << true;
        QTest::newRow("q1536c0d") << "q1536c0d"
                                  << "Q1536C0D" << true;
        QTest::newRow("kPan") << "kPan"
                              << "kPan" << true;
        QTest::newRow("vpcmdock") << "vpcmdock"
                                  << "vpcmdock" << true;
        QTest::newRow("unknown") << "xyz"
                                 << "xyz" << true;
    }
    void modelNames()
    {
        QFETCH(QString, model);
        QFETCH(QString, shown);
        QFETCH(bool, notVirtual);
        QCOMPARE(DevModelLists::modelDisplayName(model), shown);
        QCOMPARE(DevModelLists::isNotVirtualCard(model), notVirtual);
    }

    // Packet time is frames divided by rate, 12 / 48000 s = 0.25 ms, and a zero on either side
    // gives 0.00 instead of a division by zero. Latency is cut to whole milliseconds, so 1999
    // reads 1ms.
    void packetTime()
    {
        QCOMPARE(packetTimeText(48000, 12), QStringLiteral("0.25ms"));
        QCOMPARE(packetTimeText(48000, 0), QStringLiteral("0.00ms"));
        QCOMPARE(packetTimeText(0, 48), QStringLiteral("0.00ms"));
        QCOMPARE(latencyText(1999), QStringLiteral("1ms"));
    }

    // An answer counts if it opens with the greeting, one of its ip lines equals the address the
    // datagram came from, and the host name has the expected form. The device id is the host name
    // without its leading e. A refused answer gives an empty id and address 0.
    void companionAnswer_data()
    {
        const uint32_t sender = ip4(192, 0, 2, 20);
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<uint>("from");
        QTest::addColumn<QString>("devId");
        const QByteArray host = "hostname=ekvr0808p-01\n";
        QTest::newRow("answer") << QByteArray("iAmTambrelLink!\nip=192.0.2.20/24\n" + host) << sender
                                << "kvr0808p-01";
        QTest::newRow("1616") << QByteArray("iAmTambrelLink!\nip=192.0.2.20\nhostname=ekvr1616p-7\n")
                              << sender << "kvr1616p-7";
        // The sender may have several addresses, so a first ip line that does not match must not
        // end the search.
        QTest::newRow("sender on the second line")
            << QByteArray("iAmTambrelLink!\nip=169.254.3.3\nip=192.0.2.20\n" + host) << sender
            << "kvr0808p-01";
        QTest::newRow("forged: third address")
            << QByteArray("iAmTambrelLink!\nip=192.0.2.99\n" + host) << sender << "";
        QTest::newRow("answer naming its own sender")
            << QByteArray("iAmTambrelLink!\nip=192.0.2.99\n" + host) << ip4(192, 0, 2, 99) << "kvr0808p-01";
        QTest::newRow("no greeting") << QByteArray("ip=192.0.2.20\n" + host) << sender << "";
        // Here the ip line does equal the sender, yet the answer is refused: 0 is also the value
        // that means no answer.
        QTest::newRow("address 0") << QByteArray("iAmTambrelLink!\nip=0.0.0.0\n" + host) << 0u << "";
        QTest::newRow("other host") << QByteArray("iAmTambrelLink!\nip=192.0.2.20\nhostname=kvr0808p-01\n")
                                    << sender << "";
        // The matching ip line comes after the NUL, so reading past it would wrongly accept the
        // answer. The NUL is added as a one-byte QByteArray because inside a literal it would end
        // the string.
        QTest::newRow("text after a NUL ignored")
            << QByteArray("iAmTambrelLink!\nip=192.0.2.99\n" + host + QByteArray(1, '\0') + "ip=192.0.2.20\n")
            << sender << "";
        // Everything before the padding is a valid answer, so the length alone causes the refusal.
        QTest::newRow("too long") << QByteArray("iAmTambrelLink!\nip=192.0.2.20\n" + host +
                                                QByteArray(1500, 'x'))
                                  << sender << "";
        // 276 cut to eight bits is 20, which would match the sender. The octet must be
        // range-checked before it is packed.
        QTest::newRow("bad octet") << QByteArray("iAmTambrelLink!\nip=192.0.2.276\n" + host) << sender << "";
    }
    void companionAnswer()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(uint, from);
        QFETCH(QString, devId);
        const CompanionProbe::Answer a = CompanionProbe::parseAnswer(datagram, from);
        QCOMPARE(a.devId, devId);
        QCOMPARE(a.ip, devId.isEmpty() ? 0u : from);
    }

    // The very first request to a device does not count towards the limit of three, so a device
    // that has never answered is reported at the fourth. After an answer the count starts at once,
    // and the third request already reports it.
    void neverAnsweringDeviceWarnsAtTheFourthRequest()
    {
        NetWarnings w;
        const QString id = QStringLiteral("D1");
        for (int refresh = 1; refresh <= 3; ++refresh) {
            const NetWarnings::Outcome o = w.requestSent(id, QStringLiteral("Box"), false, false);
            QVERIFY2(o.rows.isEmpty() && !o.hasGlobal, qPrintable(QString::number(refresh)));
        }
        const NetWarnings::Outcome o = w.requestSent(id, QStringLiteral("Box"), false, false);
        QCOMPARE(o.rows.size(), 1);
        QCOMPARE(o.rows.first().msg,
                 QStringLiteral("Box communication is abnormal, please check the network connection"));
        QVERIFY(o.rows.first().show);
        QVERIFY(o.hasGlobal);
        QCOMPARE(o.global.type, 0);
        QCOMPARE(w.tip(id).state, 3);

        // An answer clears it; three more missed requests raise it again.
        const NetWarnings::Outcome cleared = w.replied(id, QStringLiteral("Box"), 40, false);
        QCOMPARE(cleared.rows.size(), 1);
        QVERIFY(!cleared.rows.first().show);
        // A withdrawn banner is announced too, with show false and type -1, so that the page knows
        // to take it down. hasGlobal being false means there is nothing to change.
        QVERIFY(cleared.hasGlobal && !cleared.global.show && cleared.global.type == -1);
        QVERIFY(w.requestSent(id, QStringLiteral("Box"), false, false).rows.isEmpty());
        QVERIFY(w.requestSent(id, QStringLiteral("Box"), false, false).rows.isEmpty());
        QCOMPARE(w.requestSent(id, QStringLiteral("Box"), false, false).rows.size(), 1);
    }

    // For a virtual card the fourth request yields two row changes in order, raise and then
    // withdraw. A caller must apply both in that order, and the end state is no warning: state 0
    // and no banner.
    void silentVirtualCardWithdrawsItsRowWarning()
    {
        NetWarnings w;
        NetWarnings::Outcome o;
        for (int i = 0; i < 4; ++i)
            o = w.requestSent(QStringLiteral("V1"), QStringLiteral("Card"), true, true);
        QCOMPARE(o.rows.size(), 2);
        QVERIFY(o.rows.at(0).show);
        QCOMPARE(o.rows.at(0).msg, QStringLiteral("Card通信异常，请检查网络连接"));
        QVERIFY(!o.rows.at(1).show);
        QVERIFY(!o.hasGlobal);
        QCOMPARE(w.tip(QStringLiteral("V1")).state, 0);
    }

    // The banner goes by state, not by type: silence is state 3 and outranks hot, 2, and warm, 1.
    // Its type 0 is lower than the 1 of a hot device, so ranking by type would keep B's message
    // here.
    void globalWarningRanksSilenceOverHeat()
    {
        NetWarnings w;
        // Every device has to be asked once before its reply can change a warning. For C this is
        // also the first of the four requests that make it count as silent.
        for (const char *id : {"A", "B", "C"})
            w.requestSent(QLatin1String(id), QLatin1String(id), false, false);
        w.replied(QStringLiteral("A"), QStringLiteral("A"), 82, false);
        const NetWarnings::Outcome hot = w.replied(QStringLiteral("B"), QStringLiteral("B"), 90, false);
        QCOMPARE(hot.global.type, 1);
        QVERIFY(hot.global.msg.startsWith(QLatin1String("B ")));
        NetWarnings::Outcome silent;
        for (int i = 0; i < 3; ++i)
            silent = w.requestSent(QStringLiteral("C"), QStringLiteral("C"), false, false);
        QCOMPARE(silent.global.type, 0);
        QVERIFY(silent.global.msg.startsWith(QLatin1String("C ")));
        QCOMPARE(w.globalTip().msg, silent.global.msg);
        // C leaves: B's error shows again; a device without a warning leaves quietly.
        QCOMPARE(w.removed(QStringLiteral("C")).global.type, 1);
        QVERIFY(!w.removed(QStringLiteral("nobody")).hasGlobal);
    }

    // The banner follows each device's latest state, not the gravest it ever had.
    void deviceThatRecoversLeavesItsFormerRank()
    {
        NetWarnings w;
        for (const char *id : {"A", "B", "C"})
            w.requestSent(QLatin1String(id), QLatin1String(id), false, false);
        w.replied(QStringLiteral("A"), QStringLiteral("A"), 82, false);
        for (int i = 0; i < 3; ++i)
            w.requestSent(QStringLiteral("C"), QStringLiteral("C"), false, false);
        QCOMPARE(w.globalTip().type, 0);
        QVERIFY(w.globalTip().msg.startsWith(QLatin1String("C ")));

        // C answers warm: it ranks with A now and wins as the greater id.
        const NetWarnings::Outcome warm = w.replied(QStringLiteral("C"), QStringLiteral("C"), 82, false);
        // Silence and warmth both have type 0, so the type cannot show that C's warning changed;
        // the state of 1 checked below does.
        QCOMPARE(warm.global.type, 0);
        QVERIFY(warm.global.msg.startsWith(QLatin1String("C")));
        QCOMPARE(w.tip(QStringLiteral("C")).state, 1);
        // C cools down: A's warning is the one left.
        const NetWarnings::Outcome cool = w.replied(QStringLiteral("C"), QStringLiteral("C"), 40, false);
        QVERIFY(cool.global.show);
        QVERIFY(cool.global.msg.startsWith(QLatin1String("A")));
        // A cools down as well: no banner.
        QVERIFY(!w.replied(QStringLiteral("A"), QStringLiteral("A"), 40, false).global.show);
        QCOMPARE(w.globalTip().type, -1);
    }

    // 99 degrees would be a hot warning for a device that had been asked. A stray reply from an
    // unknown one creates no row.
    void replyOfADeviceNotAskedChangesNoWarning()
    {
        NetWarnings w;
        QVERIFY(w.replied(QStringLiteral("X"), QStringLiteral("X"), 99, false).rows.isEmpty());
    }

    // Each set replaces the device's former tip, and an id without an entry reads as a tip that is
    // not shown.
    void rowTipsAreKeptPerDeviceUntilWithdrawnOrGone()
    {
        RowTipBook book;
        book.set({QStringLiteral("A"), 1, true, QStringLiteral("A is hot")});
        book.set({QStringLiteral("B"), 0, true, QStringLiteral("B is silent")});
        QCOMPARE(book.tip(QStringLiteral("A")).msg, QStringLiteral("A is hot"));
        QCOMPARE(book.tip(QStringLiteral("A")).type, 1);
        QVERIFY(!book.tip(QStringLiteral("C")).show);
        // A virtual card's row warning is raised and withdrawn in one step: the last word holds.
        book.set({QStringLiteral("B"), 0, false, QString()});
        QVERIFY(!book.tip(QStringLiteral("B")).show);
        QVERIFY(book.tip(QStringLiteral("B")).msg.isEmpty());
        // A device no longer listed takes its warning with it, also when it comes back.
        book.keepOnly({QStringLiteral("B")});
        QVERIFY(!book.tip(QStringLiteral("A")).show);
        // Listing A again must not revive its old tip: keepOnly deletes what is not listed and
        // does not merely hide it.
        book.keepOnly({QStringLiteral("A"), QStringLiteral("B")});
        QVERIFY(!book.tip(QStringLiteral("A")).show);
    }

    // Mode 1 sorts upwards and mode 2 downwards, with the unknown uptime -1 as the smallest value.
    // Equal uptimes keep their input order in both, so a stays before c; reversing the ascending
    // list would swap them.
    void sortByUptimeIsStable()
    {
        const QList<QPair<qint64, QString>> rows{{30, "a"}, {-1, "b"}, {30, "c"}, {5, "d"}, {-1, "e"}};
        QCOMPARE(sortByUptime(rows, 1), (QStringList{"b", "e", "d", "a", "c"}));
        QCOMPARE(sortByUptime(rows, 2), (QStringList{"a", "c", "d", "b", "e"}));
    }
};

// Runs the tests without a GUI application, so no display is needed. The moc file is included
// after it because a class with Q_OBJECT defined in a .cpp file needs its generated code in the
// same translation unit.
QTEST_GUILESS_MAIN(TestOverviewRules)
#include "tst_overviewrules.moc"
