/*
 * Turns a press on a crosspoint into a plan: dialogs to show, then one request text for the
 * receiving device. The copy functions read the registry and the library once and fill a click
 * structure with values. The plan functions then work on that structure alone, apart from the
 * language flag and translations, and neither show a dialog nor send anything. Checks run in a
 * fixed order, and a failed hard check returns at once without a request. Header channels count
 * from 1 while requests and library tables count from 0, hence the many subtractions of 1.
 */
#include "routechecks.h"

#include "app/appglobals.h"
#include "core/devdetail.h"
#include "core/deviceregistry.h"
#include "core/devrequests.h"
#include "devicewindow/core/samenetwork.h"
#include "ipaddr.h"
#include "versionutil.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace RouteChecks {

namespace {

QString trText(const char *text)
{
    return QCoreApplication::translate("CellRouteForm", text);
}

QString pick(const char *chinese, const char *english)
{
    return g_isChinese ? QString::fromUtf8(chinese) : QString::fromUtf8(english);
}

Prompt information(const QString &text)
{
    return {Prompt::Information, text};
}

Prompt question(const QString &text)
{
    return {Prompt::Question, text};
}

QString sampleRateText()
{
    return trText(QT_TRANSLATE_NOOP("CellRouteForm", "采样率不同不能创建路由"));
}

QString streamLimitText()
{
    return pick("发送设备流达到上限，可能无法继续创建流，是否仍然创建路由?",
                "The device streams have reached the limit, it maybe failed to create stream. Create route?");
}

// The source of a unicast route that already feeds the channel: name (or id) and channel name
// (or number from 1).
QString routeText(const ExistingRoute &route, const DeviceCopy &source)
{
    // The name is used only when the copied record belongs to the route's source. Otherwise the id
    // stands in, and a channel outside the name list is shown by number: srcChId 2 without a name
    // reads as 3.
    const bool known = source.known && source.devId == route.srcDevId;
    const QString device = known ? source.name : route.srcDevId;
    const QString channel = known && route.srcChId >= 0 && route.srcChId < source.txChNames.size()
                                ? source.txChNames.at(route.srcChId)
                                : QString::number(route.srcChId + 1);
    return device + QLatin1Char(':') + channel;
}

// The question about a route that already feeds the receive channel, if any.
bool existingRouteQuestion(const ReceiverCopy &rx, const DeviceCopy &source, bool mcastRow, Prompt *prompt)
{
    // Without a library record nothing is known of the channel, so it counts as free and no
    // question is asked.
    if (!rx.present || !rx.existing.routed)
        return false;
    if (rx.existing.srcDevId.isEmpty()) {
        *prompt = question(
            mcastRow ? pick("当前接收通道已有组播路由,是否替换?",
                            "Current receiving channel already has a mcast route, Whether to replace?")
                     : pick("当前接收通道已有组播路由,是否替换?",
                            "Current receiving channel already has a multicast route,Whether to "
                            "replace?"));
        return true;
    }
    const QString text = routeText(rx.existing, source);
    *prompt =
        question(g_isChinese ? QStringLiteral("当前接收通道已有路由:") + text + QStringLiteral(",是否替换?")
                             : QStringLiteral("Current receiving channel already has a route:") + text +
                                   QStringLiteral(",Whether to replace?"));
    return true;
}

QString boundedText(const char *text, size_t size)
{
    // The field may be filled to its last byte without a terminator, so the search and the length
    // both stop at size.
    const void *end = std::memchr(text, '\0', size);
    const int n = end ? int(static_cast<const char *>(end) - text) : int(size);
    return QString::fromUtf8(text, n);
}

DeviceCopy copyDevice(const QString &devId)
{
    const s_dev_detail d = getDevDetail(devId);
    DeviceCopy c;
    // An empty id in the returned record is taken as "not in the registry"; the other fields then
    // keep their defaults.
    c.known = !d.devId.isEmpty();
    if (!c.known)
        return c;
    c.devId = d.devId;
    c.name = d.name;
    c.ip = d.ip;
    c.sampleRate = d.sampleRate;
    c.version = d.version;
    c.model = d.model;
    c.txChNames = d.txChNameList;
    return c;
}

// The receiver's library record, with what feeds receive channel dstCh (0-based).
ReceiverCopy copyReceiver(const QString &devId, int dstCh)
{
    ReceiverCopy c;
    const QByteArray id = devId.toUtf8();
    const s_lib_dev *lib = userCallLib_getDevById(id.constData());
    if (!lib)
        return c;
    c.present = true;
    c.delayUs = lib->delayUs.load();
    c.sampleRate = lib->sampleRate;
    // A negative map entry means that no rtp channel feeds this receive channel, and
    // existing.routed stays false.
    const int rtp = libRxChMapAt(lib, dstCh);
    if (rtp >= 0) {
        const s_lib_rtp_ch *ch = libRtpChAt(lib, rtp);
        c.existing.routed = true;
        // Trimming matters for the choice made later: an id of blanks becomes empty and is then
        // treated as a multicast source.
        c.existing.srcDevId = boundedText(ch->srcDevId, sizeof ch->srcDevId).trimmed();
        c.existing.srcChId = ch->srcChId;
    }
    return c;
}

} // namespace

// Looks for one slot that could carry srcCh to rxIp. Say a slot already goes to rxIp with chNum 2.
// Positions {0, -1} accept channel 3 because the second is empty, while {0, 1} do not, and the
// search moves on to the next slot.
bool hasUsableSlot(const TransmitterCopy &tx, uint32_t rxIp, int srcCh)
{
    for (const UcastTxSlot &slot : tx.ucastTx) {
        if (slot.dstIp == 0)
            return true;
        if (slot.dstIp != rxIp)
            continue;
        // chNum comes from the library's record; the clamp keeps k inside srcChIds, and a negative
        // count checks no position.
        const int n = qBound(0, slot.chNum, LIB_STREAM_CH);
        for (int k = 0; k < n; ++k) {
            if (slot.srcChIds[k] == srcCh || slot.srcChIds[k] == -1)
                return true;
        }
    }
    return false;
}

bool packetTimeFits(int pFrameNum, int delayUs, int sampleRate)
{
    // The delay must hold four packets. At 48000 Hz with 48 frames, 192 is compared with delay in
    // ms times 48: 4000 us gives 192 and fits, 3999 us is cut to 3 ms, gives 144 and does not. The
    // 64-bit product cannot overflow.
    return qint64(pFrameNum) * 4 <= qint64(delayUs / 1000) * (sampleRate / 1000);
}

bool firmwareTakesPort(const QString &version, int port)
{
    // Port 5004 passes before the version is looked at, so an empty or odd version string matters
    // only for other ports.
    return port == 5004 || compareVersions(version, QLatin1String(kAnyPortFirmware)) >= 0;
}

// Expects the click from copyUnicast(). States below 2 add a route, anything else clears the
// receive channel. The questions come in the order network, transmit slots, replacement, and the
// request is filled in even when questions precede it: the caller must hold it back until each is
// confirmed.
Plan planUnicast(const UnicastClick &c)
{
    Plan plan;
    if (!c.tx.known || !c.rx.known)
        return plan;
    plan.rxDevId = c.rx.devId;
    const bool adding = c.state < 2;
    // Different sample rates block only a new route; an existing one can still be removed.
    if (c.tx.sampleRate != c.rx.sampleRate && adding) {
        plan.prompts << information(sampleRateText());
        return plan;
    }
    if (!isSameNetwork(c.tx.ip, c.rx.ip))
        plan.prompts << question(
            trText(QT_TRANSLATE_NOOP("CellRouteForm", "two device not same network, want to set routing?")));
    if (c.txLib.present && !hasUsableSlot(c.txLib, c.rx.ip, c.txChannel - 1))
        plan.prompts << question(streamLimitText());
    if (adding) {
        Prompt replace;
        if (existingRouteQuestion(c.rxLib, c.existingSource, false, &replace))
            plan.prompts << replace;
        // Header channels 3 and 5 go out as 2 and 4.
        plan.request = msgSetUcastRx(c.tx.devId, c.txChannel - 1, c.rxChannel - 1);
    } else {
        plan.request = msgClrRxCh(c.rxChannel - 1);
    }
    return plan;
}

// Same scheme as planUnicast(), with the stream in place of the transmitting device. An
// information may follow the packet time question here, so a user who confirmed that one can still
// be stopped by the port or model check.
Plan planMulticast(const MulticastClick &c)
{
    Plan plan;
    if (!c.stream.present || !c.rx.known)
        return plan;
    plan.rxDevId = c.rx.devId;
    const bool adding = c.state < 2;
    if (c.stream.sampleRate != c.rx.sampleRate && adding) {
        plan.prompts << information(sampleRateText());
        return plan;
    }
    // The stream's source address is the receiver's own, so the device would be receiving what it
    // sends.
    if (c.stream.sdp.srcIp == c.rx.ip && adding) {
        plan.prompts << information(
            trText(QT_TRANSLATE_NOOP("CellRouteForm", "组播由本设备创建，不能创建路由")));
        return plan;
    }
    // Judged for state 0 only; state 1 also adds a route but skips this step.
    if (c.state == 0) {
        // Without the receiver's delay the packet time cannot be judged: nothing is sent.
        if (!c.rxLib.present)
            return Plan();
        if (!packetTimeFits(c.stream.pFrameNum, c.rxLib.delayUs, c.rxLib.sampleRate))
            plan.prompts << question(pick("包长度不匹配，可能会声音异常，建议调大延迟设置，是否忽略并继续?",
                                          "Packet time dismatch, recommend to increase the delay settings. "
                                          "Ignore and continue?"));
    }
    if (!firmwareTakesPort(c.rx.version, c.stream.sdp.dstPort)) {
        plan.prompts << information(pick("接收非5004端口组播，请升级固件",
                                         "Receiving multicast on non-5004 port, please upgrade firmware"));
        return plan;
    }
    if (c.rx.model == QLatin1String("vPcmDock")) {
        plan.prompts << information(trText(QT_TRANSLATE_NOOP("CellRouteForm", "虚拟声卡不能作为接收设备")));
        return plan;
    }
    if (adding) {
        Prompt replace;
        if (existingRouteQuestion(c.rxLib, c.existingSource, true, &replace))
            plan.prompts << replace;
        plan.request = msgSetMcastRx(c.stream.sdp, c.txChannel - 1, c.rxChannel - 1);
        qDebug() << "proAddRecvMcast" << plan.request;
    } else {
        plan.request = msgClrRxCh(c.rxChannel - 1);
    }
    return plan;
}

UnicastClick copyUnicast(const RouteHeader &row, const RouteHeader &column, int state)
{
    UnicastClick c;
    c.txChannel = row.channel;
    c.rxChannel = column.channel;
    c.state = state;
    c.tx = copyDevice(row.key);
    c.rx = copyDevice(column.key);
    // planUnicast() returns an empty plan when either device is unknown, so the library need not
    // be read.
    if (!c.tx.known || !c.rx.known)
        return c;
    const QByteArray id = row.key.toUtf8();
    if (const s_lib_dev *lib = userCallLib_getDevById(id.constData())) {
        c.txLib.present = true;
        // The announced count is limited to the table size, so the index below stays inside the
        // table.
        const int n = qBound(0, int(lib->ucastNumTx), LIB_TABLE_SIZE);
        c.txLib.ucastTx.reserve(n);
        for (int i = 0; i < n; ++i) {
            const s_lib_tx_stream *s = libTxStreamAt(lib, false, i);
            UcastTxSlot slot;
            slot.dstIp = s->sdp.dstIp;
            slot.chNum = s->sdp.chNum;
            std::copy(std::begin(s->srcChIdArr), std::end(s->srcChIdArr), std::begin(slot.srcChIds));
            c.txLib.ucastTx.append(slot);
        }
    }
    c.rxLib = copyReceiver(column.key, column.channel - 1);
    // Only a unicast source has a device to look up; a multicast one is recognised by its empty id
    // and needs no name.
    if (c.rxLib.existing.routed && !c.rxLib.existing.srcDevId.isEmpty())
        c.existingSource = copyDevice(c.rxLib.existing.srcDevId);
    return c;
}

MulticastClick copyMulticast(const RouteHeader &row, const RouteHeader &column, int state)
{
    MulticastClick c;
    c.txChannel = row.channel;
    c.rxChannel = column.channel;
    c.state = state;
    // On stream rows the header key is the group address in dotted form, which is converted back
    // to the number the library searches by.
    if (const s_lib_mcast *m = userCallLib_getMcastByIp(ipStringToU32(row.key.toLatin1().constData()))) {
        c.stream.present = true;
        c.stream.sdp = m->sdp;
        c.stream.sampleRate = m->sampleRate;
        c.stream.pFrameNum = m->pFrameNum;
    }
    c.rx = copyDevice(column.key);
    if (!c.stream.present || !c.rx.known)
        return c;
    c.rxLib = copyReceiver(column.key, column.channel - 1);
    if (c.rxLib.existing.routed && !c.rxLib.existing.srcDevId.isEmpty())
        c.existingSource = copyDevice(c.rxLib.existing.srcDevId);
    return c;
}

} // namespace RouteChecks
