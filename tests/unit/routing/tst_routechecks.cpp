// Route changes from the grid without a view: the online check chains over copied records, and
// the offline checks and edits on a small project.

#include "app/appglobals.h"
#include "ipaddr.h"
#include "offline/offlinedata.h"
#include "routing/core/offlineroutes.h"
#include "routing/core/routechecks.h"

#include <QtTest>

#include <functional>

using namespace RouteChecks;

namespace {

using Tweak = std::function<void(UnicastClick &, MulticastClick &)>;

// Expected texts, compared letter by letter. These are the ones given while g_isChinese is false;
// kRate, kOwn and kVirtual are in Chinese even then.
const QString kNetwork = QStringLiteral("two device not same network, want to set routing?");
const QString kRate = QStringLiteral("采样率不同不能创建路由");
const QString kLimit = QStringLiteral(
    "The device streams have reached the limit, it maybe failed to create stream. Create route?");
const QString kOwn = QStringLiteral("组播由本设备创建，不能创建路由");
const QString kVirtual = QStringLiteral("虚拟声卡不能作为接收设备");
const QString kPacket =
    QStringLiteral("Packet time dismatch, recommend to increase the delay settings. Ignore and continue?");
const QString kFirmware = QStringLiteral("Receiving multicast on non-5004 port, please upgrade firmware");

// A known device at 48 kHz whose version accepts streams on ports other than 5004. Name k sits at
// index k - 1, so channel id 1 of Mixer reads "Mixer 2".
DeviceCopy device(const QString &id, const QString &name, const char *ip)
{
    DeviceCopy d;
    d.known = true;
    d.devId = id;
    d.name = name;
    d.ip = ipStringToU32(ip);
    d.sampleRate = 48000;
    d.version = QStringLiteral("3.1.10.0");
    d.model = QStringLiteral("kvr208");
    for (int k = 1; k <= 8; ++k)
        d.txChNames << QStringLiteral("%1 %2").arg(name).arg(k);
    return d;
}

// Stage (192.0.2.11) channel 3 to Amplifier (192.0.2.12) channel 5; two free unicast slots.
UnicastClick baseUnicast()
{
    // The channels are 1-based here and 0-based in the request: 3 and 5 become "2" and "4". The
    // state keeps its default, which asks for a route to be set; rows that clear one put 2 there.
    UnicastClick c;
    c.tx = device(QStringLiteral("STAGE"), QStringLiteral("Stage"), "192.0.2.11");
    c.rx = device(QStringLiteral("AMP"), QStringLiteral("Amp"), "192.0.2.12");
    c.txLib.present = true;
    c.txLib.ucastTx.resize(2);
    c.rxLib.present = true;
    c.rxLib.delayUs = 4000;
    c.rxLib.sampleRate = 48000;
    c.txChannel = 3;
    c.rxChannel = 5;
    return c;
}

// Channel 2 of the stream 239.69.1.1:5004 sent by 192.0.2.20, 48 frames a packet.
MulticastClick baseMulticast()
{
    // The receiver is the one of the unicast click, so both chains expect rxDevId "AMP". Its 4000
    // us delay at 48 kHz is 192 frames, just enough for packets of 48 frames to raise no question.
    MulticastClick c;
    c.stream.present = true;
    c.stream.sdp.srcIp = ipStringToU32("192.0.2.20");
    c.stream.sdp.dstIp = ipStringToU32("239.69.1.1");
    c.stream.sdp.dstPort = 5004;
    c.stream.sdp.chNum = 8;
    c.stream.sdp.sampleByteNum = 3;
    c.stream.sampleRate = 48000;
    c.stream.pFrameNum = 48;
    const UnicastClick u = baseUnicast();
    c.rx = u.rx;
    c.rxLib = u.rxLib;
    c.txChannel = 2;
    c.rxChannel = 5;
    return c;
}

// Builds a transmit slot to the receiver at ip. chNum is the slot's size; channels are the 0-based
// source ids already in it, placed from the front. Positions beyond them keep their default, so
// {0, 1} with chNum 8 still has room and with chNum 2 is full.
UcastTxSlot slotTo(const char *ip, QList<int> channels, int chNum = 8)
{
    UcastTxSlot s;
    s.dstIp = ipStringToU32(ip);
    s.chNum = chNum;
    for (int k = 0; k < channels.size(); ++k)
        s.srcChIds[k] = channels.at(k);
    return s;
}

// Flattens a plan's prompts to text, "Q:" for a question and "I:" for a message without a choice,
// so one list comparison covers kind, wording and order.
QStringList promptTexts(const Plan &plan)
{
    QStringList out;
    for (const Prompt &p : plan.prompts)
        out << (p.kind == Prompt::Question ? QStringLiteral("Q:") : QStringLiteral("I:")) + p.text;
    return out;
}

} // namespace

// Lets QTest keep a Tweak in a data column and fetch it back, which goes through the meta type
// system.
Q_DECLARE_METATYPE(Tweak)

class TestRouteChecks : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and data row. chineseTexts() leaves the language flag set,
    // and this puts it back.
    void init() { g_isChinese = false; }

    // Each row changes one thing in the base click and lists the prompts and request expected from
    // the plan. An empty request means that nothing is to be sent. Where a message ("I:") is
    // expected the request is empty, while questions ("Q:") leave it in the plan.
    void onlineChains_data()
    {
        QTest::addColumn<bool>("mcast");
        QTest::addColumn<Tweak>("tweak");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<QString>("request");

        // Requests are compared as text, so key order and the numbers written as strings count.
        // The receiver is not named in them; onlineChains() checks it through rxDevId.
        const QString setUcast =
            QStringLiteral(R"({"dstChId":"4","ops":"setUcastRx","srcChId":"2","srcDevId":"STAGE"})");
        // The stream is identified by its sdp instead of a device id. Channel 2 of the stream
        // becomes srcChId "1".
        const QString setMcast =
            QStringLiteral(R"({"dstChId":"4","ops":"setMcastRx","sdp":{"chNum":"8","dstIp":"239.69.1.1",)"
                           R"("dstPort":"5004","rtpTsOffset":"0","sampleByteNum":"3","srcIp":"192.0.2.20"},)"
                           R"("srcChId":"1"})");
        // Clearing needs just the receive channel, whatever fed it, so unicast and stream rows
        // share this text.
        const QString clear = QStringLiteral(R"({"dstChId":"4","ops":"clrRxCh"})");
        const auto q = [](const QString &t) { return QStringLiteral("Q:") + t; };
        const auto i = [](const QString &t) { return QStringLiteral("I:") + t; };
        // The values must be streamed in the order of the addColumn() calls above, since QTest
        // matches them by position and type.
        const auto row = [](const char *name, bool mcast, Tweak tweak, QStringList prompts, QString request) {
            QTest::newRow(name) << mcast << tweak << prompts << request;
        };
        // A tweak gets both records, though a row changes the one its chain reads.
        const Tweak none = [](UnicastClick &, MulticastClick &) {};

        // Unicast chain.
        row("free crosspoint", false, none, {}, setUcast);
        // An unknown transmitter ends the chain with neither a prompt nor a request.
        row(
            "unknown transmitter: silent", false,
            [](UnicastClick &u, MulticastClick &) { u.tx.known = false; }, {}, QString());
        // 44100 at the receiver against 48000 at the transmitter. The message is final: no request
        // follows.
        row(
            "sample rate", false, [](UnicastClick &u, MulticastClick &) { u.rx.sampleRate = 44100; },
            {i(kRate)}, QString());
        // The same mismatch as in the row above, but state 2 removes a route, and an existing one
        // must stay removable whatever the rates are now.
        row(
            "sample rate not checked when clearing", false,
            [](UnicastClick &u, MulticastClick &) {
                u.rx.sampleRate = 44100;
                u.state = 2;
            },
            {}, clear);
        row(
            "other network, also when clearing", false,
            [](UnicastClick &u, MulticastClick &) {
                u.rx.ip = ipStringToU32("10.0.0.5");
                u.state = 2;
            },
            {q(kNetwork)}, clear);
        // Both slots are taken by .30 and .31, neither of which is the receiver .12, so a new
        // stream would find no slot.
        row(
            "every slot sends elsewhere", false,
            [](UnicastClick &u, MulticastClick &) {
                u.txLib.ucastTx = {slotTo("192.0.2.30", {0}), slotTo("192.0.2.31", {0})};
            },
            {q(kLimit)}, setUcast);
        // The second slot already goes to the receiver .12 and holds 2 of 8 channels. The new
        // channel can join it, so no new stream and no question are needed.
        row(
            "slot to the receiver with a free position", false,
            [](UnicastClick &u, MulticastClick &) {
                u.txLib.ucastTx = {slotTo("192.0.2.30", {0}), slotTo("192.0.2.12", {0, 1}, 8)};
            },
            {}, setUcast);
        // The slot to .12 has two positions, filled with ids 0 and 1. Channel 3 has id 2, which is
        // not among them, so the slot cannot take it.
        row(
            "slot to the receiver full of other channels", false,
            [](UnicastClick &u, MulticastClick &) {
                u.txLib.ucastTx = {slotTo("192.0.2.12", {0, 1}, 2)};
            },
            {q(kLimit)}, setUcast);
        // Just as full as in the row above, but id 2 is already in the slot, so the route needs no
        // further position.
        row(
            "slot to the receiver already carrying the channel", false,
            [](UnicastClick &u, MulticastClick &) {
                u.txLib.ucastTx = {slotTo("192.0.2.12", {0, 2}, 2)};
            },
            {}, setUcast);
        // A library record that is present but lists no slots counts as having none free.
        row(
            "no slot announced", false, [](UnicastClick &u, MulticastClick &) { u.txLib.ucastTx.clear(); },
            {q(kLimit)}, setUcast);
        // Without a library record nothing is known about the slots, so the limit is not checked.
        // The list is emptied as well, to set this apart from the row above, where an empty list
        // does raise the question.
        row(
            "no library record of the transmitter", false,
            [](UnicastClick &u, MulticastClick &) {
                u.txLib.present = false;
                u.txLib.ucastTx.clear();
            },
            {}, setUcast);
        // Source id 1 is shown through existingSource's channel names: index 1 is "Mixer 2".
        row(
            "replace a known device's route", false,
            [](UnicastClick &u, MulticastClick &) {
                u.rxLib.existing = {true, QStringLiteral("MIX"), 1};
                u.existingSource = device(QStringLiteral("MIX"), QStringLiteral("Mixer"), "192.0.2.13");
            },
            {q(QStringLiteral(
                "Current receiving channel already has a route:Mixer:Mixer 2,Whether to replace?"))},
            setUcast);
        // existingSource stays unset here, so the text falls back to the device id and the 1-based
        // channel number: id 2 is shown as 3.
        row(
            "replace an unknown device's route", false,
            [](UnicastClick &u, MulticastClick &) {
                u.rxLib.existing = {true, QStringLiteral("GONE-7"), 2};
            },
            {q(QStringLiteral("Current receiving channel already has a route:GONE-7:3,Whether to replace?"))},
            setUcast);
        row(
            "replace a multicast route", false,
            [](UnicastClick &u, MulticastClick &) {
                u.rxLib.existing = {true, QString(), 0};
            },
            {q(QStringLiteral(
                "Current receiving channel already has a multicast route,Whether to replace?"))},
            setUcast);
        // Three conditions hold at once. All three questions are listed, network first, then
        // stream limit, then replacement, so one does not hide the next.
        row(
            "questions in order", false,
            [](UnicastClick &u, MulticastClick &) {
                u.rx.ip = ipStringToU32("10.0.0.5");
                u.txLib.ucastTx.clear();
                u.rxLib.existing = {true, QString(), 0};
            },
            {q(kNetwork), q(kLimit),
             q(QStringLiteral(
                 "Current receiving channel already has a multicast route,Whether to replace?"))},
            setUcast);

        // Multicast chain.
        row("stream: free crosspoint", true, none, {}, setMcast);
        row(
            "stream: sample rate", true,
            [](UnicastClick &, MulticastClick &m) { m.stream.sampleRate = 96000; }, {i(kRate)}, QString());
        row(
            "stream: own stream", true,
            [](UnicastClick &, MulticastClick &m) { m.stream.sdp.srcIp = ipStringToU32("192.0.2.12"); },
            {i(kOwn)}, QString());
        row(
            "stream: own stream may be cleared", true,
            [](UnicastClick &, MulticastClick &m) {
                m.stream.sdp.srcIp = ipStringToU32("192.0.2.12");
                m.state = 2;
            },
            {}, clear);
        // 3000 us at 48 kHz is 144 frames, less than the 192 needed for packets of 48 frames. The
        // base delay of 4000 us gives exactly 192 and passes, so equality is allowed.
        row(
            "stream: packet time 192 > 144", true,
            [](UnicastClick &, MulticastClick &m) { m.rxLib.delayUs = 3000; }, {q(kPacket)}, setMcast);
        row(
            "stream: packet time not checked when clearing", true,
            [](UnicastClick &, MulticastClick &m) {
                m.rxLib.delayUs = 3000;
                m.state = 2;
            },
            {}, clear);
        // The receiver's library record is required in the stream chain: without it the plan stays
        // empty and silent. In the unicast chain a missing record of the transmitter merely skips
        // the limit check.
        row(
            "stream: no library record of the receiver", true,
            [](UnicastClick &, MulticastClick &m) { m.rxLib = ReceiverCopy(); }, {}, QString());
        row(
            "stream: firmware 3.1.10.0 on port 5006", true,
            [](UnicastClick &, MulticastClick &m) { m.stream.sdp.dstPort = 5006; }, {},
            QString(setMcast).replace(QLatin1String("5004"), QLatin1String("5006")));
        // The firmware check runs for state 2 as well, so the clear request is withheld too.
        row(
            "stream: firmware 3.1.4.5 on port 5006, also when clearing", true,
            [](UnicastClick &, MulticastClick &m) {
                m.stream.sdp.dstPort = 5006;
                m.rx.version = QStringLiteral("3.1.4.5");
                m.state = 2;
            },
            {i(kFirmware)}, QString());
        // Even version 2.0 passes on 5004: the version matters only for other ports.
        row(
            "stream: old firmware on port 5004", true,
            [](UnicastClick &, MulticastClick &m) { m.rx.version = QStringLiteral("2.0"); }, {}, setMcast);
        // The model decides here, before any difference between setting and clearing: state 2 gets
        // the message as well.
        row(
            "stream: virtual sound card, also when clearing", true,
            [](UnicastClick &, MulticastClick &m) {
                m.rx.model = QStringLiteral("vPcmDock");
                m.state = 2;
            },
            {i(kVirtual)}, QString());
        // The stream chain words this question differently from the unicast chain: "mcast" for
        // "multicast", and a space after the comma.
        row(
            "stream: replace a multicast route", true,
            [](UnicastClick &, MulticastClick &m) {
                m.rxLib.existing = {true, QString(), 3};
            },
            {q(QStringLiteral("Current receiving channel already has a mcast route, Whether to replace?"))},
            setMcast);
    }

    // Both records are built afresh for each row, so a tweak cannot leak into the next one. The
    // row's mcast flag then picks which of them is planned.
    void onlineChains()
    {
        QFETCH(bool, mcast);
        QFETCH(Tweak, tweak);
        UnicastClick u = baseUnicast();
        MulticastClick m = baseMulticast();
        tweak(u, m);
        const Plan plan = mcast ? planMulticast(m) : planUnicast(u);
        QTEST(promptTexts(plan), "prompts");
        QTEST(plan.request, "request");
        // The receiver's id is compared only when there is something to send to it.
        if (!plan.request.isEmpty())
            QCOMPARE(plan.rxDevId, QStringLiteral("AMP"));
    }

    // The limit and replacement questions in Chinese, in the same order as in English. The unknown
    // source is again shown by its id, with channel id 0 as 1.
    void chineseTexts()
    {
        g_isChinese = true;
        UnicastClick u = baseUnicast();
        u.txLib.ucastTx.clear();
        u.rxLib.existing = {true, QStringLiteral("GONE-7"), 0};
        QCOMPARE(promptTexts(planUnicast(u)),
                 QStringList({QStringLiteral("Q:发送设备流达到上限，可能无法继续创建流，是否仍然创建路由?"),
                              QStringLiteral("Q:当前接收通道已有路由:GONE-7:1,是否替换?")}));
    }
};

// ---- offline ------------------------------------------------------------------------------------

namespace {

// Appends a device to the project and returns it for further changes. Eight channel names are
// given whatever chNumTx says, so a device with one transmit channel still has names for eight.
Device_t *addDevice(const QString &id, const QString &name, int rate = 48000, int chNumTx = 8)
{
    auto *d = new Device_t;
    d->devId = id;
    d->devName = name;
    d->sampleRate = rate;
    d->chNumTx = chNumTx;
    d->chNumRx = 8;
    d->model = QStringLiteral("kvr208");
    d->ipAndMask = QStringLiteral("192.0.2.%1/24").arg(OfflineData::instance()->deviceCount() + 11);
    for (int k = 1; k <= 8; ++k)
        d->txChNameList << QStringLiteral("%1 %2").arg(name).arg(k);
    OfflineData::instance()->insertDevice(d, OfflineData::instance()->deviceCount());
    return d;
}

// Puts a route straight into the receiver's list, past the checks of OfflineRoutes. Both channels
// are 0-based ids.
void addUcast(Device_t *rx, const QString &src, int srcCh, int dstCh)
{
    auto *r = new OfflineUcastRoute;
    r->srcDevId = src;
    r->srcChId = srcCh;
    r->dstChId = dstCh;
    rx->ucastRouteList.append(r);
}

// For a multicast route srcDevId holds the group address, not a device id. The route's sdp is not
// filled in, unlike that of a route made by applyPress().
void addMcastRoute(Device_t *rx, const QString &group, int srcCh, int dstCh)
{
    auto *r = new OfflineMcastRoute;
    r->srcDevId = group;
    r->srcChId = srcCh;
    r->dstChId = dstCh;
    rx->mcastRouteList.append(r);
}

// "src:srcCh>dst" of each route into the device, "M " before multicast ones.
QStringList routesOf(const QString &devId)
{
    // Looks the device up by id on each call, so it shows the project as it is now. A missing
    // device gives an empty list, the same as a device without routes.
    QStringList out;
    const Device_t *d = getOfflineDevice(devId);
    if (!d)
        return out;
    for (const OfflineUcastRoute *r : d->ucastRouteList)
        out << QStringLiteral("%1:%2>%3").arg(r->srcDevId).arg(r->srcChId).arg(r->dstChId);
    for (const OfflineMcastRoute *r : d->mcastRouteList)
        out << QStringLiteral("M %1:%2>%3").arg(r->srcDevId).arg(r->srcChId).arg(r->dstChId);
    return out;
}

// A row or column of the grid. The channel is 1-based, so a press on header 5 concerns the routes
// with id 4. For a stream, the key is its group address.
RouteHeader header(const QString &key, int channel, bool mcast = false)
{
    RouteHeader h;
    h.key = key;
    h.channel = channel;
    h.isMcast = mcast;
    return h;
}

// Stage and Mixer send, Amp receives (channel 5 fed by Mixer 2 and a stream), Low runs at 44.1 kHz,
// Dock is a virtual sound card, Lim has one transmit channel and already feeds Mixer.
void buildProject()
{
    // Starts from an empty project, so it may be called again in the middle of a test. The order
    // of the devices fixes their addresses: Stage .11, Amp .12, Mixer .13, Low .14, Dock .15, Lim
    // .16.
    OfflineData::destroyInstance();
    addDevice(QStringLiteral("STAGE-1"), QStringLiteral("Stage"));
    Device_t *amp = addDevice(QStringLiteral("AMP-1"), QStringLiteral("Amp"));
    Device_t *mixer = addDevice(QStringLiteral("MIX-1"), QStringLiteral("Mixer"));
    addDevice(QStringLiteral("LOW-1"), QStringLiteral("Low"), 44100);
    addDevice(QStringLiteral("DOCK-1"), QStringLiteral("Dock"))->model = QStringLiteral("vPcmDock");
    addDevice(QStringLiteral("LIM-1"), QStringLiteral("Lim"), 48000, 1);
    addUcast(amp, QStringLiteral("MIX-1"), 1, 4);
    addMcastRoute(amp, QStringLiteral("239.69.9.1"), 0, 4);
    addUcast(mixer, QStringLiteral("LIM-1"), 0, 0);
    OfflineMcast stage;
    stage.ip = QStringLiteral("239.69.1.1");
    stage.port = 5004;
    stage.chNum = 2;
    stage.srcDevId = QStringLiteral("STAGE-1");
    OfflineData::instance()->addMcast(stage);
    // A second stream that differs in its address and its sender: Amp sends it, so Amp may not
    // receive it.
    OfflineMcast own = stage;
    own.ip = QStringLiteral("239.69.2.1");
    own.srcDevId = QStringLiteral("AMP-1");
    OfflineData::instance()->addMcast(own);
}

} // namespace

class TestOfflineRoutes : public QObject
{
    Q_OBJECT

private slots:
    // Rebuilt before each data row and test, because a press changes the project and the rows
    // expect the initial routes.
    void init()
    {
        g_isChinese = false;
        buildProject();
    }
    // Drops the last project, which init() would otherwise leave behind after the final test.
    void cleanupTestCase() { OfflineData::destroyInstance(); }

    // "answers" are the replies to the questions in order; once they are used up, the reply is
    // yes. "prompts" lists what was shown, and "routes" what the receiver holds afterwards,
    // unicast before multicast.
    void presses_data()
    {
        QTest::addColumn<QString>("txKey");
        QTest::addColumn<bool>("mcast");
        QTest::addColumn<int>("txChannel");
        QTest::addColumn<QString>("rxKey");
        QTest::addColumn<int>("rxChannel");
        QTest::addColumn<int>("state");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("prompts");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("routes"); // of the receiving device afterwards

        const QString replaceMixer = QStringLiteral(
            "Q:Current receiving channel already has a route:Mixer:Mixer 2,Whether to replace?");
        const QString replaceStream =
            QStringLiteral("Q:Current receiving channel already has a multicast route,Whether to replace?");
        const QStringList ampBefore{QStringLiteral("MIX-1:1>4"), QStringLiteral("M 239.69.9.1:0>4")};
        // Outcomes travel as int because the column is one. A third value, RoutesRemoved, stands
        // between these two: routes were taken away but the new one was not added.
        const int unchanged = int(OfflineRoutes::Outcome::Unchanged);
        const int changed = int(OfflineRoutes::Outcome::Changed);

        // Channel 3 to channel 1 becomes "2>0". It follows Mixer's route but precedes the
        // stream's, as routesOf() lists unicast routes first.
        QTest::newRow("add to a free channel")
            << "STAGE-1" << false << 3 << "AMP-1" << 1 << 0 << QList<bool>() << QStringList() << changed
            << QStringList{QStringLiteral("MIX-1:1>4"), QStringLiteral("STAGE-1:2>0"),
                           QStringLiteral("M 239.69.9.1:0>4")};
        QTest::newRow("sample rate") << "STAGE-1" << false << 1 << "LOW-1" << 1 << 0 << QList<bool>()
                                     << QStringList{QStringLiteral("I:采样率不同不能创建路由")} << unchanged
                                     << QStringList();
        // Each route on the channel gets its own question, unicast first. After two yeses both are
        // gone and one new route is left.
        QTest::newRow("replace both routes")
            << "STAGE-1" << false << 3 << "AMP-1" << 5 << 0 << QList<bool>{true, true}
            << QStringList{replaceMixer, replaceStream} << changed
            << QStringList{QStringLiteral("STAGE-1:2>4")};
        // The first no ends the press: the second question is not asked and both routes remain.
        QTest::newRow("replace cancelled at once")
            << "STAGE-1" << false << 3 << "AMP-1" << 5 << 0 << QList<bool>{false} << QStringList{replaceMixer}
            << unchanged << ampBefore;
        // The route confirmed first stays removed; nothing is added.
        QTest::newRow("replace cancelled at the second route")
            << "STAGE-1" << false << 3 << "AMP-1" << 5 << 0 << QList<bool>{true, false}
            << QStringList{replaceMixer, replaceStream} << int(OfflineRoutes::Outcome::RoutesRemoved)
            << QStringList{QStringLiteral("M 239.69.9.1:0>4")};
        // Removes Mixer's route alone; the stream's route on the same receive channel stays.
        QTest::newRow("clear a route, no question")
            << "MIX-1" << false << 2 << "AMP-1" << 5 << 2 << QList<bool>() << QStringList() << changed
            << QStringList{QStringLiteral("M 239.69.9.1:0>4")};
        // Lim has one transmit channel and already sends one stream, to Mixer. A route to Amp
        // would need a second one.
        QTest::newRow("stream limit, declined")
            << "LIM-1" << false << 1 << "AMP-1" << 1 << 0 << QList<bool>{false}
            << QStringList{QStringLiteral("Q:") + kLimit} << unchanged << ampBefore;
        // The same transmitter at its limit, but Mixer already gets a stream from it, so the added
        // route needs no new one.
        QTest::newRow("stream limit not asked of a receiver already fed")
            << "LIM-1" << false << 1 << "MIX-1" << 2 << 0 << QList<bool>() << QStringList() << changed
            << QStringList{QStringLiteral("LIM-1:0>0"), QStringLiteral("LIM-1:0>1")};
        QTest::newRow("stream: own stream")
            << "239.69.2.1" << true << 1 << "AMP-1" << 1 << 0 << QList<bool>()
            << QStringList{QStringLiteral("I:") + kOwn} << unchanged << ampBefore;
        // Amp has no route from this stream, so the routes are as before, yet the outcome is
        // Changed. For state 2 the outcome does not prove that a route was removed.
        QTest::newRow("stream: own stream may be cleared")
            << "239.69.2.1" << true << 1 << "AMP-1" << 1 << 2 << QList<bool>() << QStringList() << changed
            << ampBefore;
        // As in the online chain, the model is checked for state 2 too. The outcome is Unchanged
        // here, as the press stops at the message.
        QTest::newRow("stream: virtual sound card, also when clearing")
            << "239.69.1.1" << true << 1 << "DOCK-1" << 1 << 2 << QList<bool>()
            << QStringList{QStringLiteral("I:") + kVirtual} << unchanged << QStringList();
        QTest::newRow("stream: add") << "239.69.1.1" << true << 2 << "MIX-1" << 3 << 0 << QList<bool>()
                                     << QStringList() << changed
                                     << QStringList{QStringLiteral("LIM-1:0>0"),
                                                    QStringLiteral("M 239.69.1.1:1>2")};
        // The route is found by its group address, though the project has no stream of that
        // address.
        QTest::newRow("stream: remove")
            << "239.69.9.1" << true << 1 << "AMP-1" << 5 << 2 << QList<bool>() << QStringList() << changed
            << QStringList{QStringLiteral("MIX-1:1>4")};
    }

    void presses()
    {
        QFETCH(QString, txKey);
        QFETCH(bool, mcast);
        QFETCH(int, txChannel);
        QFETCH(QString, rxKey);
        QFETCH(int, rxChannel);
        QFETCH(int, state);
        QFETCH(QList<bool>, answers);
        QStringList prompts;
        OfflineRoutes::Dialogs dialogs;
        dialogs.inform = [&](const QString &text) { prompts << QStringLiteral("I:") + text; };
        // Takes the next reply from the row's list. With none left it says yes, so a row with
        // unexpected questions fails on its prompts instead of stopping here.
        dialogs.ask = [&](const QString &text) {
            prompts << QStringLiteral("Q:") + text;
            return answers.isEmpty() ? true : answers.takeFirst();
        };
        const OfflineRoutes::Outcome outcome = OfflineRoutes::applyPress(
            header(txKey, txChannel, mcast), header(rxKey, rxChannel), state, dialogs);
        QTEST(prompts, "prompts");
        QTEST(int(outcome), "outcome");
        // Read from the project after the press, so this checks what was stored and not merely
        // what was reported.
        QTEST(routesOf(rxKey), "routes");
    }

    // Replacing a route and pressing again on the same crosspoint leaves one route, then none.
    void streamRouteMadeOnTheGridIsFoundAgain()
    {
        // Dialogs is filled by position: inform first, then ask.
        OfflineRoutes::Dialogs yes{[](const QString &) {}, [](const QString &) { return true; }};
        const RouteHeader row = header(QStringLiteral("239.69.1.1"), 2, true);
        const RouteHeader column = header(QStringLiteral("AMP-1"), 5);
        // Channel 5 starts with a unicast and a stream route. Both are replaced, which is why a
        // single route is expected next.
        QCOMPARE(OfflineRoutes::applyPress(row, column, 0, yes), OfflineRoutes::Outcome::Changed);
        QCOMPARE(routesOf(QStringLiteral("AMP-1")), QStringList{QStringLiteral("M 239.69.1.1:1>4")});
        // This pointer is good until the route is removed, so its fields are compared before the
        // second press below.
        const OfflineMcastRoute *r = getOfflineDevice(QStringLiteral("AMP-1"))->mcastRouteList.first();
        // The description comes from the project's stream and its sender.
        QCOMPARE(QString::fromLatin1(ipToText(r->sdp.dstIp)), QStringLiteral("239.69.1.1"));
        // Stage is the first device of buildProject() and therefore has .11. The stream itself
        // names its sender by id, so the address must be looked up.
        QCOMPARE(QString::fromLatin1(ipToText(r->sdp.srcIp)), QStringLiteral("192.0.2.11"));
        QCOMPARE(int(r->sdp.dstPort), 5004);
        QCOMPARE(int(r->sdp.chNum), 2);
        QCOMPARE(int(r->sdp.sampleByteNum), 3);
        // State 2 with the same headers must find the route the first press made, so the key
        // stored in it has to match the header's.
        QCOMPARE(OfflineRoutes::applyPress(row, column, 2, yes), OfflineRoutes::Outcome::Changed);
        QVERIFY(routesOf(QStringLiteral("AMP-1")).isEmpty());
    }

    // 8 routes to each of 8 receivers make 8 streams of a device with 8 transmit channels.
    void streamLimitOfAFullTransmitter()
    {
        // init() has already built the usual project; this test needs its own, with nothing else
        // using the transmitter.
        OfflineData::destroyInstance();
        addDevice(QStringLiteral("TX-1"), QStringLiteral("Tx"));
        // RX-9 is created without routes, as the receiver that would need a ninth stream. The
        // other eight get 8 routes each, 64 in total.
        for (int d = 1; d <= 9; ++d) {
            Device_t *rx = addDevice(QStringLiteral("RX-%1").arg(d), QStringLiteral("Rx%1").arg(d));
            for (int ch = 0; ch < 8 && d <= 8; ++ch)
                addUcast(rx, QStringLiteral("TX-1"), ch, ch);
        }
        // Streams are counted, not routes: the 8 channels to one receiver share a stream, so 64
        // routes make 8.
        QCOMPARE(OfflineRoutes::transmitterStreams(QStringLiteral("TX-1")), 8);
        QStringList asked;
        // Answers no and notes the question, so the check stops at the first one and returns
        // false.
        OfflineRoutes::Dialogs dialogs{[](const QString &) {},
                                       [&](const QString &t) {
                                           asked << t;
                                           return false;
                                       }};
        const RouteHeader row = header(QStringLiteral("TX-1"), 1);
        QVERIFY(!OfflineRoutes::checkOfflineRoute(row, header(QStringLiteral("RX-9"), 1), 0, dialogs));
        QCOMPARE(asked, QStringList{kLimit});
        asked.clear();
        // RX-1 channel 1 is already fed by TX-1: only the replace question comes.
        QVERIFY(!OfflineRoutes::checkOfflineRoute(row, header(QStringLiteral("RX-1"), 1), 0, dialogs));
        // The limit is still reached, but RX-1 already has a stream from TX-1. The question comes
        // even though the route on the channel is the very one pressed.
        QCOMPARE(asked, QStringList{QStringLiteral(
                            "Current receiving channel already has a route:Tx:Tx 1,Whether to replace?")});
    }

    // The event loop of a question may take the device away: nothing is kept across it.
    void receiverRemovedDuringAQuestion()
    {
        // The reply is yes, so applyPress() goes on after the device is gone and must look it up
        // again instead of using an earlier pointer. Channel 5 is pressed because its routes are
        // sure to raise a question.
        OfflineRoutes::Dialogs dialogs{[](const QString &) {},
                                       [](const QString &) {
                                           OfflineData::instance()->removeDevice(
                                               getOfflineDevice(QStringLiteral("AMP-1")));
                                           return true;
                                       }};
        QCOMPARE(OfflineRoutes::applyPress(header(QStringLiteral("STAGE-1"), 1),
                                           header(QStringLiteral("AMP-1"), 5), 0, dialogs),
                 OfflineRoutes::Outcome::Unchanged);
        QVERIFY(!getOfflineDevice(QStringLiteral("AMP-1")));
        // The whole project deleted meanwhile.
        buildProject();
        // Here the project object itself goes away, so a pointer to OfflineData taken before the
        // question would dangle as well.
        dialogs.ask = [](const QString &) {
            OfflineData::destroyInstance();
            return true;
        };
        QCOMPARE(OfflineRoutes::applyPress(header(QStringLiteral("STAGE-1"), 1),
                                           header(QStringLiteral("AMP-1"), 5), 0, dialogs),
                 OfflineRoutes::Outcome::Unchanged);
    }
};

// Written by hand because the QTest main macros run a single test object.
int main(int argc, char **argv)
{
    // One application object serves both runs and outlives the test objects, which are destroyed
    // at the end of their blocks.
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        TestRouteChecks online;
        // The results are combined with OR, so a failure in the first run is kept when the second
        // passes, and the second runs either way.
        status |= QTest::qExec(&online, argc, argv);
    }
    {
        TestOfflineRoutes offline;
        status |= QTest::qExec(&offline, argc, argv);
    }
    return status;
}

#include "tst_routechecks.moc"
