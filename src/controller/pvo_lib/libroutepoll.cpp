// Route table polling: the poller run from the tick and the handler of the eight replies.

#include "DevManager.h"
#include "devmanager_p.h"
#include "libhooks.h"

#include "core/deviceaccount.h"

#include <QJsonArray>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const char *const kRequestNames[LibTableCount] = {
    "getAllRxCh",    "getAllRtpCh",   "getAllUcastRx",       "getAllUcastTx",
    "getAllMcastRx", "getAllMcastTx", "getAllActiveUcastId", "getAllActiveMcastId"};

int s_lib_dev::*const kFetched[LibTableCount] = {
    &s_lib_dev::fetchedRxCh,        &s_lib_dev::fetchedRtpCh,      &s_lib_dev::fetchedUcastRx,
    &s_lib_dev::fetchedUcastTx,     &s_lib_dev::fetchedMcastRx,    &s_lib_dev::fetchedMcastTx,
    &s_lib_dev::fetchedActiveUcast, &s_lib_dev::fetchedActiveMcast};

int s_lib_dev::*const kTarget[LibTableCount] = {
    &s_lib_dev::chNumRx,    &s_lib_dev::chNumRx,    &s_lib_dev::ucastNumRx, &s_lib_dev::ucastNumTx,
    &s_lib_dev::mcastNumRx, &s_lib_dev::mcastNumTx, &s_lib_dev::ucastNumRx, &s_lib_dev::mcastNumRx};

// a - b for read numbers, right across the wrap of the counters.
int readsAhead(int a, int b)
{
    return int(unsigned(a) - unsigned(b));
}

// A read of the multicast transmit table begins from its first entry (receive thread only).
void mcastTxReadBegins(s_lib_dev *d)
{
    d->mcastTxBegun.store(int(unsigned(d->mcastTxBegun.load(std::memory_order_relaxed)) + 1u),
                          std::memory_order_release);
}

void noteMcastTxStored(s_lib_dev *d)
{
    if (d->fetchedMcastTx != d->mcastNumTx)
        return;
    const int begun = d->mcastTxBegun.load(std::memory_order_relaxed);
    if (d->mcastTxRead.load(std::memory_order_relaxed) != begun)
        d->mcastTxRead.store(begun, std::memory_order_release);
}

LibReadTiming &timing(const s_lib_dev *d, int table)
{
    return g_libReadTiming[d - g_libDevTable][table];
}

int tableOfReply(const QString &ops)
{
    for (int t = 0; t < LibTableCount; ++t) {
        if (ops == QLatin1String(kRequestNames[t]))
            return t;
    }
    return -1;
}

// The route table that holds a reply's entries (the active lists live in the receive tables).
int storageTable(int table)
{
    if (table == LibActiveUcast)
        return LibUcastRx;
    if (table == LibActiveMcast)
        return LibMcastRx;
    return table;
}

// Dropped reply data is logged once per device and table, not once per reply.
void noteDropped(const s_lib_dev *d, int table, const char *what)
{
    uint16_t &logged = g_libDevExcessLogged[d - g_libDevTable];
    if (logged & (1u << table))
        return;
    logged = uint16_t(logged | (1u << table));
    qCWarning(lcDevManager, "device %s: \"%s\" reply: %s dropped (not logged again for this table)", d->devId,
              kRequestNames[table], what);
}

// Fills an int[8] channel array from an array of decimal texts.
void fillChannels(int (&out)[LIB_STREAM_CH], const QJsonArray &texts, const s_lib_dev *d, int table)
{
    const int n = std::min(int(texts.size()), LIB_STREAM_CH);
    for (int k = 0; k < n; ++k)
        out[k] = libDecimal(texts.at(k));
    if (texts.size() > LIB_STREAM_CH)
        noteDropped(d, table, "channels past the 8th of a stream");
}

// Entries are written only where they change: readers in other threads then never see an
// entry that a repeated answer leaves as it was half rewritten. Records are built in zeroed
// memory, so that their padding compares equal too.
template<typename T> void writeIfChanged(T &entry, const T &value)
{
    if (std::memcmp(&entry, &value, sizeof(T)) != 0)
        std::memcpy(&entry, &value, sizeof(T));
}

void emptyRtpCh(s_lib_rtp_ch *e)
{
    std::memset(e, 0, sizeof(*e));
    e->srcChId = -1;
}

void emptyRx(s_lib_rx_stream *e)
{
    std::memset(e, 0, sizeof(*e));
    std::fill(std::begin(e->rtpChIdArr), std::end(e->rtpChIdArr), -1);
}

void emptyTx(s_lib_tx_stream *e)
{
    std::memset(e, 0, sizeof(*e));
    std::fill(std::begin(e->srcChIdArr), std::end(e->srcChIdArr), -1);
}

// Sets one entry to its empty value (for the active lists: clears its flag).
void clearEntry(s_lib_dev *d, int table, int id)
{
    switch (table) {
    case LibRxCh:
        if (d->rxChMap[id] != -1)
            d->rxChMap[id] = -1;
        break;
    case LibRtpCh: {
        s_lib_rtp_ch e;
        emptyRtpCh(&e);
        writeIfChanged(d->rtpChTable[id], e);
        break;
    }
    case LibUcastRx:
    case LibMcastRx: {
        s_lib_rx_stream e;
        emptyRx(&e);
        writeIfChanged(table == LibUcastRx ? d->ucastRxTable[id] : d->mcastRxTable[id], e);
        break;
    }
    case LibUcastTx:
    case LibMcastTx: {
        s_lib_tx_stream e;
        emptyTx(&e);
        writeIfChanged(table == LibUcastTx ? d->ucastTxTable[id] : d->mcastTxTable[id], e);
        break;
    }
    case LibActiveUcast:
    case LibActiveMcast: {
        s_lib_rx_stream &rx = (table == LibActiveUcast ? d->ucastRxTable : d->mcastRxTable)[id];
        if (rx.active)
            rx.active = false;
        break;
    }
    default:
        break;
    }
}

// An element describes its whole entry, also when it lies outside the page it came with.
void storeElement(s_lib_dev *d, int table, int id, const QJsonObject &e)
{
    switch (table) {
    case LibRxCh: {
        const int rtpChId = libDecimal(e.value(QLatin1String("rtpChId")));
        if (d->rxChMap[id] != rtpChId)
            d->rxChMap[id] = rtpChId;
        break;
    }
    case LibRtpCh: {
        s_lib_rtp_ch ch;
        emptyRtpCh(&ch);
        libSetText(ch.srcDevId, sizeof(ch.srcDevId), e.value(QLatin1String("srcDevId")));
        ch.srcChId = libDecimal(e.value(QLatin1String("srcChId")));
        writeIfChanged(d->rtpChTable[id], ch);
        break;
    }
    case LibUcastRx:
    case LibMcastRx: {
        s_lib_rx_stream s;
        emptyRx(&s);
        s.sdp = parseSdpJson(e.value(QLatin1String("sdp")).toObject());
        fillChannels(s.rtpChIdArr, e.value(QLatin1String("rtpChIdArr")).toArray(), d, table);
        s.active = libDecimal(e.value(QLatin1String("active"))) != 0;
        writeIfChanged(table == LibUcastRx ? d->ucastRxTable[id] : d->mcastRxTable[id], s);
        break;
    }
    case LibUcastTx:
    case LibMcastTx: {
        s_lib_tx_stream s;
        emptyTx(&s);
        s.sdp = parseSdpJson(e.value(QLatin1String("sdp")).toObject());
        fillChannels(s.srcChIdArr, e.value(QLatin1String("srcChIdArr")).toArray(), d, table);
        libSetText(s.name, sizeof(s.name), e.value(QLatin1String("name")));
        writeIfChanged(table == LibUcastTx ? d->ucastTxTable[id] : d->mcastTxTable[id], s);
        break;
    }
    case LibActiveUcast:
    case LibActiveMcast: {
        s_lib_rx_stream &rx = (table == LibActiveUcast ? d->ucastRxTable : d->mcastRxTable)[id];
        if (!rx.active)
            rx.active = true;
        break;
    }
    default:
        break;
    }
}

void handleReply(s_lib_dev *d, int table, const QJsonObject &o)
{
    const int idStart = libDecimal(o.value(QLatin1String("idStart")));
    const int idNext = libDecimal(o.value(QLatin1String("idNext")));
    const int storage = storageTable(table);
    const bool activeList = storage != table;

    // The elements first, then the page's ids that no element named are emptied.
    uint64_t named[LIB_TABLE_SIZE / 64] = {};
    const QJsonArray arr = o.value(QLatin1String("arr")).toArray();
    for (const QJsonValue &v : arr) {
        const QJsonObject e = activeList ? QJsonObject() : v.toObject();
        int id = -1;
        if (!libDecimalStrict(activeList ? v : e.value(QLatin1String("id")), &id) || id < 0 ||
            id >= LIB_TABLE_SIZE) {
            noteDropped(d, table, "elements with ids outside 0..4095");
            continue;
        }
        libEnsureEntries(d, storage, id + 1);
        storeElement(d, table, id, e);
        named[id / 64] |= uint64_t(1) << (id % 64);
    }
    if (idStart < idNext) {
        const int from = std::max(idStart, 0);
        const int to = std::min(idNext, LIB_TABLE_SIZE);
        if (from != idStart || to != idNext)
            noteDropped(d, table, "page range outside 0..4095");
        if (from < to)
            libEnsureEntries(d, storage, to);
        for (int i = from; i < to; ++i) {
            if (!(named[i / 64] & (uint64_t(1) << (i % 64))))
                clearEntry(d, table, i);
        }
    }

    d->*kFetched[table] = idNext;
    if (table == LibMcastTx)
        noteMcastTxStored(d);
    g_libDevPollDue[d - g_libDevTable].store(1, std::memory_order_relaxed);
    if (isRouteComplete(d))
        libNotifyDev(d, activeList ? "updateActive" : "updateRoute");
}

} // namespace

void libRepoll(s_lib_dev *d, int from, int to)
{
    // The answers to the requests sent so far hold the table as it was (the device's
    // "updateRoute" may even come before them, on another socket): none may complete the new read.
    for (int t = from; t < to; ++t) {
        d->*kFetched[t] = 0;
        timing(d, t).restart(g_libElapsedMs);
        if (t == LibMcastTx)
            mcastTxReadBegins(d);
    }
    g_libDevPollDue[d - g_libDevTable].store(1, std::memory_order_relaxed);
}

bool isRouteComplete(const s_lib_dev *d)
{
    if (!d)
        return false;
    for (int t = 0; t < LibTableCount; ++t) {
        if (d->*kFetched[t] != d->*kTarget[t])
            return false;
    }
    return true;
}

void devPollAll()
{
    int ids[LIB_MAX_DEV];
    int count = 0;
    {
        QMutexLocker lock(&g_libMutex);
        count = g_libDevSlots.count;
        std::copy(g_libDevSlots.ids, g_libDevSlots.ids + count, ids);
    }
    char request[64];
    for (int i = 0; i < count; ++i) {
        // Taken before the record is read, so that a request for the next tick is never lost.
        if (!g_libDevPollDue[ids[i]].exchange(0, std::memory_order_acq_rel))
            continue;
        s_lib_dev &d = g_libDevTable[ids[i]];
        // No address of its own, or its address in question: its reads wait (still due).
        if (d.ip == 0 || DeviceAccounts::sendAddress(QString::fromUtf8(d.devId, int(strnlen(d.devId, sizeof d.devId)))) != d.ip) {
            g_libDevPollDue[ids[i]].store(1, std::memory_order_relaxed);
            continue;
        }
        // A page wants a read that has not begun yet.
        if (readsAhead(d.mcastTxAsk.load(std::memory_order_acquire),
                       d.mcastTxBegun.load(std::memory_order_relaxed)) > 0)
            libRepoll(&d, LibMcastTx, LibMcastTx + 1);
        noteMcastTxStored(&d);
        bool due = false;
        for (int t = 0; t < LibTableCount; ++t) {
            if (d.*kFetched[t] >= d.*kTarget[t])
                continue;
            due = true;
            // Asked now, the table would no longer show how late the old answers still come.
            if (timing(&d, t).waiting(g_libElapsedMs))
                continue;
            if (!timing(&d, t).resendDue(g_libElapsedMs))
                continue;
            const int n = std::snprintf(request, sizeof(request), "{\"idStart\":\"%d\",\"ops\":\"%s\"}",
                                        d.*kFetched[t], kRequestNames[t]);
            timing(&d, t).noteSent(g_libElapsedMs);
            sendUdp(request, n, d.ip, uint16_t(d.port));
        }
        if (due)
            g_libDevPollDue[ids[i]].store(1, std::memory_order_relaxed);
    }
}

int userCallLib_mcastTxReadMark(const char *devId)
{
    const s_lib_dev *d = userCallLib_getDevById(devId);
    return d ? d->mcastTxBegun.load(std::memory_order_acquire) : -1;
}

int userCallLib_rereadMcastTx(const char *devId, int mark)
{
    s_lib_dev *d = userCallLib_getDevById(devId);
    if (!d)
        return -1;
    const int begun = d->mcastTxBegun.load(std::memory_order_acquire);
    // A read begun since the mark holds the device's table as it was then or later: it is kept.
    if (readsAhead(begun, mark) > 0)
        return mark;
    // A mark ahead of the reads begun comes from an earlier record of the slot.
    mark = begun;
    const int want = int(unsigned(mark) + 1u);
    int ask = d->mcastTxAsk.load(std::memory_order_acquire);
    while (readsAhead(want, ask) > 0 &&
           !d->mcastTxAsk.compare_exchange_weak(ask, want, std::memory_order_acq_rel)) {
    }
    // The poller skips a complete device unless it is marked due.
    g_libDevPollDue[d - g_libDevTable].store(1, std::memory_order_release);
    return mark;
}

bool userCallLib_mcastTxReadSince(const char *devId, int mark)
{
    const s_lib_dev *d = userCallLib_getDevById(devId);
    return d && readsAhead(d->mcastTxRead.load(std::memory_order_acquire), mark) > 0;
}

int userCallLib_mcastTxReadStored(const char *devId)
{
    const s_lib_dev *d = userCallLib_getDevById(devId);
    return d ? d->mcastTxRead.load(std::memory_order_acquire) : -1;
}

bool userCallLib_isRouteTableReply(const QString &ops)
{
    return tableOfReply(ops) >= 0;
}

int userCallLib_handleUdp_gui(const char *data, int length, uint32_t senderIp)
{
    s_lib_dev *d = userCallLib_getDevByIp(senderIp);
    if (!d)
        return 0;
    const QJsonObject o = libParseObject(data, libTextLength(data, length), "gui", __LINE__);
    const int table = tableOfReply(o.value(QLatin1String("ops")).toString());
    if (table < 0)
        return 0;
    LibReadTiming &t = timing(d, table);
    switch (t.takeAnswer(g_libElapsedMs)) {
    case LibReadTiming::Take:
        handleReply(d, table, o);
        break;
    case LibReadTiming::Drop:
        if (t.dropped == 1)
            qCDebug(lcDevManager,
                    "device %s: \"%s\" answers dropped until %d ms after the last request before the restart",
                    d->devId, kRequestNames[table],
                    int(LibReadTiming::windowMs(t.longestAt(g_libElapsedMs))));
        break;
    case LibReadTiming::ReadAgain:
        qCDebug(lcDevManager,
                "device %s: \"%s\" read again: answers up to %d ms late, some may have been old", d->devId,
                kRequestNames[table], int(t.longestAt(g_libElapsedMs)));
        d->*kFetched[table] = 0;
        if (table == LibMcastTx)
            mcastTxReadBegins(d);
        g_libDevPollDue[d - g_libDevTable].store(1, std::memory_order_relaxed);
        break;
    }
    return 1;
}
