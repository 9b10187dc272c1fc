/*
 * Keeps the routing tables of one simulated device and serves them to a controller. answer()
 * returns them page by page, and change() routes or clears one receive channel. A receive channel
 * points through m_rxMap to an entry of m_rtp, which names the source; an empty source id there
 * marks a multicast route, whose stream sits in m_mcastRx. A unicast route also occupies a
 * position in the transmitter's m_ucastTx, which the receiver reaches through a process-wide table
 * of devices by id. Changes to the tables after construction are announced through changed().
 */
#include "simroutes.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

QString text(int n)
{
    return QString::number(n);
}

// Numbers are written as texts, as elsewhere in these replies. The offset and sample size are
// defaults that element() replaces for a multicast transmit stream.
QJsonObject sdp(const QHostAddress &src, const QHostAddress &dst, int port, int channels)
{
    return {{QStringLiteral("chNum"), text(channels)},
            {QStringLiteral("dstIp"), dst.toString()},
            {QStringLiteral("dstPort"), text(port)},
            {QStringLiteral("rtpTsOffset"), QStringLiteral("0")},
            {QStringLiteral("sampleByteNum"), QStringLiteral("3")},
            {QStringLiteral("srcIp"), src.toString()}};
}

QString str(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// Every simulated device's tables by id, so that a receiver can take a transmitter's slot.
QHash<QString, SimRoutes *> &allRoutes()
{
    static QHash<QString, SimRoutes *> routes;
    return routes;
}

} // namespace

// Builds the start-up tables from the record. The page size is at least 1, or answer() would
// return an "idNext" that never moves on.
SimRoutes::SimRoutes(const QJsonObject &record, const QString &devId, const QHostAddress &ip)
    : m_record(record)
    , m_devId(devId)
    , m_ip(ip)
    , m_page(std::max(1, record.value(QLatin1String("pageSize")).toInt(16)))
    , m_badIds(record.value(QLatin1String("badIds")).toBool())
{
    for (const QJsonValue &v : record.value(QLatin1String("silent")).toArray())
        m_silent << v.toString();
    for (const QJsonValue &v : record.value(QLatin1String("fail")).toArray())
        m_failing << v.toString();
    m_failReason = record.value(QLatin1String("failReason")).toString(QStringLiteral("busy"));

    const bool empty = record.value(QLatin1String("emptyRoutes")).toBool();
    const QString source = record.value(QLatin1String("routeSrcDevId")).toString(m_devId);
    // Clamped to 0 to 4096, because the count comes from the configuration and sizes the tables
    // directly.
    const int rx = std::max(0, std::min(4096, count(QStringLiteral("chNumRx"))));
    m_rxMap.fill(-1, rx);
    m_rtp.resize(rx);
    if (!empty) {
        for (int i = 0; i < rx; ++i) {
            // Receive channel i plays RTP channel i, fed by channel i of the source device, which
            // is this device itself unless the record names another. No transmit position is taken
            // for these routes.
            m_rxMap[i] = i;
            m_rtp[i] = {source, i};
        }
    }
    const quint32 last = m_ip.toIPv4Address() & 0xFF;
    for (const bool mcast : {false, true}) {
        QVector<RxStream> &table = mcast ? m_mcastRx : m_ucastRx;
        table.resize(std::max(
            0, std::min(4096, count(mcast ? QStringLiteral("mcastNumRx") : QStringLiteral("ucastNumRx")))));
        for (int id = 0; id < table.size(); ++id) {
            RxStream &s = table[id];
            // -1 marks an unused position. It has to be filled in even for empty tables, since 0
            // is a valid channel id.
            std::fill(std::begin(s.rtpChIds), std::end(s.rtpChIds), -1);
            if (empty)
                continue;
            const QHostAddress dst =
                mcast ? QHostAddress((239u << 24) | (70u << 16) | (last << 8) | quint32(id + 1)) : m_ip;
            s.sdp = sdp(m_ip, dst, 5004 + id, 8);
            // Even ids start active and odd ones inactive, so that the active-id lists differ from
            // the full tables.
            s.active = id % 2 == 0;
            // Stream 0 carries RTP channels 0 to 7, stream 1 carries 8 to 15, and so on.
            for (int k = 0; k < 8; ++k)
                s.rtpChIds[k] = id * 8 + k;
        }
    }
    m_ucastTx.resize(std::max(0, std::min(4096, count(QStringLiteral("ucastNumTx")))));
    for (TxSlot &slot : m_ucastTx)
        std::fill(std::begin(slot.srcChIds), std::end(slot.srcChIds), -1);
    const QString name = m_record.value(QLatin1String("name")).toString(m_devId);
    const int mcastSlots = std::max(0, std::min(4096, count(QStringLiteral("mcastNumTx"))));
    // Slots from used on keep an empty name, which is what marks a multicast transmit slot as
    // free.
    const int used = std::min(mcastSlots, record.value(QLatin1String("mcastTxUsed")).toInt(mcastSlots));
    m_mcastTx.resize(mcastSlots);
    for (int i = 0; i < used; ++i) {
        // The empty channel list makes element() number the channels from 0. The count is held
        // between 1 and 8, the positions a stream has.
        m_mcastTx[i] = {QStringLiteral("%1 tx%2").arg(name).arg(i + 1),
                        QHostAddress((239u << 24) | (69u << 16) | (last << 8) | quint32(i + 1)),
                        quint16(5004),
                        std::min(8, std::max(1, count(QStringLiteral("chNumTx")))),
                        {},
                        QStringLiteral("0")};
    }
    // A second device with the same id takes over the entry.
    allRoutes().insert(m_devId, this);
}

SimRoutes::~SimRoutes()
{
    // The entry may belong to a later device with the same id by now; removing it unchecked would
    // make that one impossible to find.
    if (allRoutes().value(m_devId) == this)
        allRoutes().remove(m_devId);
}

// Null for an id that is not simulated here, so callers must test the result.
SimRoutes *SimRoutes::find(const QString &devId)
{
    return allRoutes().value(devId);
}

// A missing key gives 8 for channel counts and 2 for stream counts; a text that is no number gives
// 0. The value is not clamped, which is left to the callers that size tables.
int SimRoutes::count(const QString &key) const
{
    const bool channels = key.startsWith(QLatin1String("chNum"));
    const QJsonValue v = m_record.value(key);
    // Numbers or texts in the configuration.
    return v.isString() ? v.toString().toInt() : v.toInt(channels ? 8 : 2);
}

// Returns copies of the used slots without the gaps, so a position in this list is not a slot id.
QList<SimRoutes::McastTx> SimRoutes::mcastTx() const
{
    QList<McastTx> list;
    for (const McastTx &s : m_mcastTx) {
        if (!s.name.isEmpty())
            list.append(s);
    }
    return list;
}

// Takes the lowest free slot and returns its id, or -1 when the table is full. The stream must
// have a name, as a slot with an empty one counts as free.
int SimRoutes::addMcastTx(const McastTx &stream)
{
    for (int i = 0; i < m_mcastTx.size(); ++i) {
        if (m_mcastTx.at(i).name.isEmpty()) {
            m_mcastTx[i] = stream;
            changed();
            return i;
        }
    }
    return -1;
}

// Empties the slot in place, so the ids of the other streams stay as they are. The group is an
// IPv4 address in host byte order, as toIPv4Address() gives it.
bool SimRoutes::removeMcastTx(quint32 group)
{
    for (McastTx &s : m_mcastTx) {
        if (!s.name.isEmpty() && s.group.toIPv4Address() == group) {
            s = McastTx();
            changed();
            return true;
        }
    }
    return false;
}

QJsonObject SimRoutes::rxStreamElement(const RxStream &s, int id) const
{
    QJsonArray channels;
    for (int k = 0; k < 8; ++k)
        channels.append(text(s.rtpChIds[k]));
    if (m_badIds) // a bad device sends arrays longer than a stream
        channels << text(99) << text(99);
    // A free stream is still listed, with zero addresses, port and channel count in place of its
    // missing description.
    const QJsonObject free = sdp(QHostAddress(quint32(0)), QHostAddress(quint32(0)), 0, 0);
    return {{QStringLiteral("active"), s.active ? QStringLiteral("1") : QStringLiteral("0")},
            {QStringLiteral("id"), text(id)},
            {QStringLiteral("rtpChIdArr"), channels},
            {QStringLiteral("sdp"), s.sdp.isEmpty() ? free : s.sdp}};
}

// Builds the entry of one id for the table that ops names. Ids beyond a table are allowed and give
// an entry that looks free, which matters because answer() counts by the record's unclamped
// number.
QJsonObject SimRoutes::element(const QString &ops, int id) const
{
    if (ops == QLatin1String("getAllRxCh"))
        return {{QStringLiteral("id"), text(id)}, {QStringLiteral("rtpChId"), text(m_rxMap.value(id, -1))}};
    if (ops == QLatin1String("getAllRtpCh")) {
        const RtpChannel ch = m_rtp.value(id);
        return {{QStringLiteral("id"), text(id)},
                {QStringLiteral("srcChId"), text(ch.srcChId)},
                {QStringLiteral("srcDevId"), ch.srcDevId}};
    }
    if (ops == QLatin1String("getAllUcastRx") || ops == QLatin1String("getAllMcastRx")) {
        const QVector<RxStream> &table = ops == QLatin1String("getAllMcastRx") ? m_mcastRx : m_ucastRx;
        RxStream none;
        std::fill(std::begin(none.rtpChIds), std::end(none.rtpChIds), -1);
        return rxStreamElement(id < table.size() ? table.at(id) : none, id);
    }
    const bool mcast = ops == QLatin1String("getAllMcastTx");
    if (mcast && id < m_mcastTx.size() && !m_mcastTx.at(id).name.isEmpty()) {
        const McastTx &s = m_mcastTx.at(id);
        QJsonArray own;
        for (int k = 0; k < 8; ++k) {
            // Without a list of its own, a stream of 2 channels gives 0, 1 and then -1 six times.
            // A list shorter than 8 is padded with -1 as well.
            const int ch = s.srcChIds.isEmpty() ? (k < s.channels ? k : -1) : s.srcChIds.value(k, -1);
            own.append(text(ch));
        }
        QJsonObject d = sdp(m_ip, s.group, s.port, s.channels);
        d.insert(QStringLiteral("rtpTsOffset"), s.rtpTsOffset);
        d.insert(QStringLiteral("sampleByteNum"), s.sampleByteNum);
        return {{QStringLiteral("id"), text(id)},
                {QStringLiteral("name"), s.name},
                {QStringLiteral("sdp"), d},
                {QStringLiteral("srcChIdArr"), own}};
    }
    // From here on the entry is a unicast transmit slot or a free multicast one.
    QJsonArray channels;
    quint32 dst = 0;
    if (!mcast && id < m_ucastTx.size()) {
        dst = m_ucastTx.at(id).dstIp;
        for (int k = 0; k < 8; ++k)
            channels.append(text(m_ucastTx.at(id).srcChIds[k]));
    } else {
        for (int k = 0; k < 8; ++k)
            channels.append(text(-1));
    }
    if (m_badIds)
        channels << text(99) << text(99);
    // A destination of 0 means the slot is unused and gives 0 channels; a used slot reports 8,
    // however many positions are taken.
    return {{QStringLiteral("id"), text(id)},
            {QStringLiteral("name"), mcast ? QString() : QStringLiteral("uc %1").arg(id)}, // a free slot
            {QStringLiteral("sdp"), sdp(m_ip, QHostAddress(dst), 5100 + id, dst ? 8 : 0)},
            {QStringLiteral("srcChIdArr"), channels}};
}

// Returns one page of a table, or an empty array when "ops" is none of the table requests, so that
// the caller can try elsewhere.
QByteArray SimRoutes::answer(const QJsonObject &request) const
{
    static const QHash<QString, QString> countKey = {
        {QStringLiteral("getAllRxCh"), QStringLiteral("chNumRx")},
        {QStringLiteral("getAllRtpCh"), QStringLiteral("chNumRx")},
        {QStringLiteral("getAllUcastRx"), QStringLiteral("ucastNumRx")},
        {QStringLiteral("getAllUcastTx"), QStringLiteral("ucastNumTx")},
        {QStringLiteral("getAllMcastRx"), QStringLiteral("mcastNumRx")},
        {QStringLiteral("getAllMcastTx"), QStringLiteral("mcastNumTx")},
        {QStringLiteral("getAllActiveUcastId"), QStringLiteral("ucastNumRx")},
        {QStringLiteral("getAllActiveMcastId"), QStringLiteral("mcastNumRx")}};
    const QString ops = request.value(QLatin1String("ops")).toString();
    if (!countKey.contains(ops))
        return QByteArray();
    const int total = count(countKey.value(ops));
    const int idStart = std::max(0, request.value(QLatin1String("idStart")).toString().toInt());
    // With 40 entries and pages of 16, "idNext" runs 16, 32, 40. A start beyond the table gives an
    // empty page.
    const int idNext = std::min(total, idStart + m_page);
    const bool activeList = ops.startsWith(QLatin1String("getAllActive"));
    const QVector<RxStream> &activeTable =
        ops == QLatin1String("getAllActiveMcastId") ? m_mcastRx : m_ucastRx;
    QJsonArray arr;
    for (int id = idStart; id < idNext; ++id) {
        // Pages cover table ids, not hits: inactive ids are skipped but still use up the page, so
        // a page may be short or empty while later ones hold more.
        if (activeList) {
            if (id < activeTable.size() && activeTable.at(id).active)
                arr.append(text(id));
        } else {
            arr.append(element(ops, id));
        }
    }
    if (m_badIds) {
        // Out of the table: the controller must drop these and keep the rest.
        for (int bad : {-1, 4096 + idStart}) {
            if (activeList) {
                arr.append(text(bad));
            } else {
                // Otherwise well formed, a copy of entry 0, so that the id alone is wrong.
                QJsonObject e = element(ops, 0);
                e.insert(QStringLiteral("id"), text(bad));
                arr.append(e);
            }
        }
    }
    const QJsonObject reply{{QStringLiteral("arr"), arr},
                            {QStringLiteral("idNext"), text(idNext)},
                            {QStringLiteral("idStart"), text(idStart)},
                            {QStringLiteral("ops"), ops},
                            {QStringLiteral("result"), QStringLiteral("succ")}};
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

// Writes value even when it returns false (0 for a text that is no number), so callers must not
// use it then.
bool SimRoutes::inRange(const QJsonObject &request, const char *key, int limit, int *value) const
{
    bool ok = false;
    *value = str(request, key).toInt(&ok);
    return ok && *value >= 0 && *value < limit;
}

// Handles the three requests that change a receive channel and returns false for others, leaving
// reply untouched. True with an empty reply means the request is to stay unanswered. The checks
// come before the first write, so a refused request leaves this device's routes as they were.
bool SimRoutes::change(const QJsonObject &request, QByteArray *reply)
{
    const QString ops = str(request, "ops");
    const bool ucast = ops == QLatin1String("setUcastRx");
    const bool mcast = ops == QLatin1String("setMcastRx");
    if (!ucast && !mcast && ops != QLatin1String("clrRxCh"))
        return false;
    reply->clear();
    if (m_silent.contains(ops))
        return true;
    QJsonObject answer{{QStringLiteral("ops"), ops},
                       {QStringLiteral("dstChId"), request.value(QLatin1String("dstChId"))}};
    // A configured refusal wins over the reason passed in; an empty reason without one means
    // success.
    const auto finish = [&](const QString &failure) {
        const QString reason = m_failing.contains(ops) ? m_failReason : failure;
        answer.insert(QStringLiteral("result"),
                      reason.isEmpty() ? QStringLiteral("succ") : QStringLiteral("fail"));
        if (!reason.isEmpty())
            answer.insert(QStringLiteral("reason"), reason);
        *reply = QJsonDocument(answer).toJson(QJsonDocument::Compact);
        return true;
    };
    int dst = -1;
    int src = -1;
    if (!inRange(request, "dstChId", m_rxMap.size(), &dst))
        return finish(QStringLiteral("INVALID_DST_CH"));
    // For unicast, "srcChId" is a channel of the other device, whose size is not looked up, so the
    // general limit of 4096 applies.
    if (ucast && (!inRange(request, "srcChId", 4096, &src) || str(request, "srcDevId").isEmpty()))
        return finish(QStringLiteral("INVALID_SRC_CH"));
    const QJsonObject streamSdp = request.value(QLatin1String("sdp")).toObject();
    const QHostAddress group(str(streamSdp, "dstIp"));
    // For multicast, "srcChId" is a position within the stream and indexes rtpChIds below, so it
    // must stay under 8. A missing or malformed "dstIp" gives a null address, which is not
    // multicast either.
    if (mcast && (!inRange(request, "srcChId", 8, &src) || !group.isMulticast()))
        return finish(QStringLiteral("INVALID_SDP"));
    // Arguments are fine but the record asks for a refusal: finish() puts in the configured
    // reason, and the tables are not touched.
    if (m_failing.contains(ops))
        return finish(QString());

    if (ucast) {
        const QString srcDevId = str(request, "srcDevId");
        SimRoutes *source = find(srcDevId);
        const RtpChannel old = m_rtp.at(dst);
        // Repeating the current route must change nothing: the take would find the position
        // already held, and the release after it could give that same position away.
        const bool same = m_rxMap.at(dst) >= 0 && old.srcDevId == srcDevId && old.srcChId == src;
        // The new position is taken before the old one is released, so a full transmitter leaves
        // the old route working. A source that is not simulated here has no slots to take, and the
        // route is simply recorded.
        if (!same && source && !source->takeTxPosition(m_ip.toIPv4Address(), src))
            return finish(QStringLiteral("NO_FREE_UCAST_TX"));
        if (!same)
            releaseChannel(dst);
        m_rxMap[dst] = dst;
        m_rtp[dst] = {srcDevId, src};
    } else if (mcast) {
        int slot = -1;
        // A stream already received from this group is joined first; only if there is none does
        // the second loop look for a free slot. An empty slot yields a null address and cannot
        // match the group.
        for (int i = 0; i < m_mcastRx.size() && slot < 0; ++i) {
            if (QHostAddress(str(m_mcastRx.at(i).sdp, "dstIp")) == group)
                slot = i;
        }
        for (int i = 0; i < m_mcastRx.size() && slot < 0; ++i) {
            if (m_mcastRx.at(i).sdp.isEmpty())
                slot = i;
        }
        if (slot < 0)
            return finish(QStringLiteral("no free sdpId"));
        // Must come before the slot is filled: if this channel was the last one in that very slot,
        // the release clears its description and active flag, which are then set again below.
        releaseChannel(dst);
        RxStream &s = m_mcastRx[slot];
        s.sdp = streamSdp;
        s.active = true;
        s.rtpChIds[src] = dst;
        m_rxMap[dst] = dst;
        // The empty device id is what later tells releaseChannel() to search the multicast
        // streams.
        m_rtp[dst] = {QString(), src};
    } else {
        releaseChannel(dst);
    }
    changed();
    return finish(QString());
}

// Takes a receive channel off its source and frees what it held there. A channel without a route
// is left alone, so clearing it twice still succeeds.
void SimRoutes::releaseChannel(int ch)
{
    const int rtp = m_rxMap.value(ch, -1);
    if (rtp < 0)
        return;
    const RtpChannel old = m_rtp.value(rtp);
    // Cleared before the search below, or the channel would find itself and the transmitter's
    // position would never be released.
    m_rxMap[ch] = -1;
    if (rtp < m_rtp.size())
        m_rtp[rtp] = RtpChannel();
    if (!old.srcDevId.isEmpty()) {
        // The transmitter keeps the position while another channel here still takes it.
        bool still = false;
        for (int i = 0; i < m_rxMap.size(); ++i) {
            const int r = m_rxMap.at(i);
            if (r >= 0 && m_rtp.value(r).srcDevId == old.srcDevId && m_rtp.value(r).srcChId == old.srcChId)
                still = true;
        }
        SimRoutes *source = find(old.srcDevId);
        if (!still && source)
            source->releaseTxPosition(m_ip.toIPv4Address(), old.srcChId);
        return;
    }
    // The multicast case: removes the RTP channel from the streams, and a stream left without
    // channels becomes a free slot again.
    for (RxStream &s : m_mcastRx) {
        bool used = false;
        for (int &id : s.rtpChIds) {
            if (id == rtp)
                id = -1;
            used = used || id >= 0;
        }
        if (!used && !s.sdp.isEmpty()) {
            s.sdp = QJsonObject();
            s.active = false;
        }
    }
}

// Called on the transmitter by the receiver. False means that no slot going to this receiver has a
// gap and no slot is free.
bool SimRoutes::takeTxPosition(quint32 receiverIp, int ch)
{
    // Channels of one receiver share a position: a source channel already sent to that address
    // needs no second one, so nothing changes.
    for (const TxSlot &slot : qAsConst(m_ucastTx)) {
        if (slot.dstIp == receiverIp &&
            std::find(std::begin(slot.srcChIds), std::end(slot.srcChIds), ch) != std::end(slot.srcChIds))
            return true;
    }
    // The first pass fills gaps in slots that already go to this receiver, the second opens an
    // unused slot. Nine different channels to one address thus fill the 8 positions of one slot
    // and begin another.
    for (const bool fresh : {false, true}) {
        for (TxSlot &slot : m_ucastTx) {
            if (slot.dstIp != (fresh ? 0u : receiverIp))
                continue;
            int *free = std::find(std::begin(slot.srcChIds), std::end(slot.srcChIds), -1);
            if (free == std::end(slot.srcChIds))
                continue;
            slot.dstIp = receiverIp;
            *free = ch;
            changed();
            return true;
        }
    }
    return false;
}

// Gives back one position. The receiver calls this only when none of its channels takes the source
// channel any longer, since takeTxPosition() does not count its users.
void SimRoutes::releaseTxPosition(quint32 receiverIp, int ch)
{
    for (TxSlot &slot : m_ucastTx) {
        if (slot.dstIp != receiverIp)
            continue;
        bool used = false;
        bool released = false;
        for (int &id : slot.srcChIds) {
            if (id == ch && !released) {
                id = -1;
                released = true;
            }
            // Reads id after it may have been set to -1, so the released position no longer
            // counts. A slot without channels loses its destination and is free for any receiver.
            used = used || id >= 0;
        }
        if (!used)
            slot.dstIp = 0;
        if (released) {
            changed();
            return;
        }
    }
}

// The callback is optional. It may run on the transmitter as well as on the receiver during one
// change(), and on the transmitter it runs before the receiver's own tables are complete.
void SimRoutes::changed()
{
    if (m_changed)
        m_changed();
}
