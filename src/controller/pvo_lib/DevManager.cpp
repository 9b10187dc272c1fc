#include "DevManager.h"

#include "devmanager_p.h"
#include "flatjson.h"
#include "ipaddr.h"
#include "libhooks.h"

#include "core/coreevents.h"
#include "core/deviceaccount.h"
#include "core/deviceasks.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonParseError>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

Q_LOGGING_CATEGORY(lcDevManager, "tl.devmanager")

// Both tables (1.7 GB, nearly all of it route entries no device fills) lie in anonymous private
// mappings, reserved before any other initialiser runs and kept for the whole run: zero pages, of
// which only those a device touches ever take memory; nothing is allocated afterwards. As static
// data they would be read whole by LeakSanitizer at every exit of every program that links the
// library; a mapping is not read, and the records hold no pointers to memory of ours.
s_lib_dev *g_libDevTable;
s_lib_mcast *g_libMcastTable;
LibSlotList g_libDevSlots;
LibSlotList g_libMcastSlots;
int32_t g_libElapsedMs;
bool g_libDevInUse[LIB_MAX_DEV];
bool g_libMcastInUse[LIB_MAX_MCAST];
std::atomic<uint32_t> g_libDevIpBySlot[LIB_MAX_DEV];
uint64_t g_libDevIdHash[LIB_MAX_DEV];
uint32_t g_libMcastDstBySlot[LIB_MAX_MCAST];
uint16_t g_libDevExcessLogged[LIB_MAX_DEV];
std::atomic<uint8_t> g_libDevPollDue[LIB_MAX_DEV];
LibReadTiming g_libReadTiming[LIB_MAX_DEV][LibTableCount];
QMutex g_libMutex;

namespace {

// The user's refresh, until the receive thread carries it out (libTakeExpiry).
std::atomic<bool> g_libExpiryAsked{false};

void *reserveZeroed(size_t bytes)
{
    // MAP_NORESERVE: like static storage, untouched pages are not counted against memory.
    void *p =
        mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
        std::fprintf(stderr, "device library: cannot reserve %zu bytes for its tables\n", bytes);
        std::abort();
    }
    return p;
}

// Runs before the program's other static initialisers (priority 101), so no caller sees a table
// unset.
__attribute__((constructor(101))) void reserveLibTables()
{
    g_libDevTable = static_cast<s_lib_dev *>(reserveZeroed(sizeof(s_lib_dev) * LIB_MAX_DEV));
    g_libMcastTable = static_cast<s_lib_mcast *>(reserveZeroed(sizeof(s_lib_mcast) * LIB_MAX_MCAST));
}

// The fields of an announcement, parsed before they replace a record's header.
struct DevHeader
{
    char devId[64];
    char name[64];
    uint32_t ip;
    int port;
    int chNumRx;
    int chNumTx;
    int ucastNumRx;
    int ucastNumTx;
    int mcastNumRx;
    int mcastNumTx;
    int sampleRate;
    int sampleByteNum;
    int pFrameNum;
    int dscp;
    int delayUs;
    char myClkId[32];
    char gmClkId[32];
    char model[64];
    int phyChNumRx;
    int phyChNumTx;
};

template<typename T> void setIfChanged(T &field, T value)
{
    if (field != value)
        field = value;
}

QJsonValue field(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key));
}

// A member read as a JSON string: another type or a missing member gives an empty text.
int number(const FlatJson &j, const char *key)
{
    const char *text = nullptr;
    int length = 0;
    return j.value(key, &text, &length) == FlatJson::String ? libDecimalText(text, length) : 0;
}

void text(const FlatJson &j, const char *key, char *field, int size)
{
    const char *value = nullptr;
    int length = 0;
    if (j.value(key, &value, &length) != FlatJson::String)
        length = 0;
    libSetText(field, size, value, length);
}

uint32_t address(const FlatJson &j, const char *key)
{
    const char *value = nullptr;
    int length = 0;
    if (j.value(key, &value, &length) != FlatJson::String)
        return 0;
    char buffer[64];
    if (length < int(sizeof(buffer))) {
        std::memcpy(buffer, value, size_t(length));
        buffer[length] = '\0';
        return ipStringToU32(buffer);
    }
    return ipStringToU32(QByteArray(value, length).constData());
}

// A channel or route-table count beyond the tables would send readers past their end, and the
// windows build one name per announced channel.
int tableCount(const FlatJson &j, const char *key)
{
    const int n = number(j, key);
    if (n < 0 || n > LIB_TABLE_SIZE) {
        qCDebug(lcDevManager, "announced \"%s\" %d taken as %d", key, n, n < 0 ? 0 : LIB_TABLE_SIZE);
        return n < 0 ? 0 : LIB_TABLE_SIZE;
    }
    return n;
}

// False when the announcement is refused (a device id that does not fit its field).
bool parseDevDetail(const FlatJson &j, DevHeader *h)
{
    std::memset(h, 0, sizeof(*h));
    const char *devId = nullptr;
    int devIdLength = 0;
    if (j.value("devId", &devId, &devIdLength) != FlatJson::String)
        devIdLength = 0;
    if (devIdLength >= int(sizeof(h->devId))) {
        // A cut id would no longer match the device's replies and could merge two devices.
        // Logged once for a device that keeps announcing.
        static uint64_t lastRefused = 0;
        const uint64_t hash = libHashText(QByteArray(devId, devIdLength).constData());
        if (hash != lastRefused)
            qCWarning(lcDevManager, "announcement refused: devId of %d bytes (at most %d)", devIdLength,
                      int(sizeof(h->devId)) - 1);
        lastRefused = hash;
        return false;
    }
    libSetText(h->devId, sizeof(h->devId), devId, devIdLength);
    text(j, "name", h->name, sizeof(h->name));
    h->ip = address(j, "ip");
    h->port = number(j, "port");
    h->chNumRx = tableCount(j, "chNumRx");
    h->chNumTx = tableCount(j, "chNumTx");
    h->ucastNumRx = tableCount(j, "ucastNumRx");
    h->ucastNumTx = tableCount(j, "ucastNumTx");
    h->mcastNumRx = tableCount(j, "mcastNumRx");
    h->mcastNumTx = tableCount(j, "mcastNumTx");
    h->sampleRate = number(j, "sampleRate");
    h->sampleByteNum = number(j, "sampleByteNum");
    h->pFrameNum = number(j, "pFrameNum");
    h->dscp = number(j, "dscp");
    h->delayUs = number(j, "delayUs");
    text(j, "myClkId", h->myClkId, sizeof(h->myClkId));
    text(j, "gmClkId", h->gmClkId, sizeof(h->gmClkId));
    text(j, "model", h->model, sizeof(h->model));
    h->phyChNumRx = tableCount(j, "phyChNumRx");
    h->phyChNumTx = tableCount(j, "phyChNumTx");
    return true;
}

bool isOps(const FlatJson &j, const char *key, const char *value)
{
    const char *text = nullptr;
    int length = 0;
    return j.value(key, &text, &length) == FlatJson::String && length == int(std::strlen(value)) &&
           std::memcmp(text, value, size_t(length)) == 0;
}

// Unset: the first 23 characters all '0' or '-' (00-00-00-00-00-00-00-00); a shorter text is set.
bool clockIdSet(const char *id)
{
    for (int i = 0; i < 23; ++i) {
        if (id[i] == '\0' || (id[i] != '0' && id[i] != '-'))
            return true;
    }
    return false;
}

void copyText(char *dst, int size, const char *src)
{
    libSetText(dst, size, src, int(strnlen(src, size_t(size))));
}

template<typename T> uint32_t changeIf(T &field, T value, uint32_t bit)
{
    if (field == value)
        return 0;
    field = value;
    return bit;
}

uint32_t changeTextIf(char *field, int size, const char *value, uint32_t bit)
{
    if (std::strncmp(field, value, size_t(size)) == 0)
        return 0;
    copyText(field, size, value);
    return bit;
}

// The fields that changed, as LibHeaderField bits (the address is the moves' business).
uint32_t writeHeader(s_lib_dev *d, const DevHeader &h)
{
    uint32_t changed = 0;
    copyText(d->devId, sizeof(d->devId), h.devId);
    changed |= changeTextIf(d->name, sizeof(d->name), h.name, LibHeaderName);
    setIfChanged(d->ip, h.ip);
    if (g_libDevIpBySlot[d - g_libDevTable].load(std::memory_order_relaxed) != h.ip)
        g_libDevIpBySlot[d - g_libDevTable].store(h.ip, std::memory_order_relaxed);
    changed |= changeIf(d->port, h.port, LibHeaderPort);
    changed |= changeIf(d->chNumRx, h.chNumRx, LibHeaderCounts);
    changed |= changeIf(d->chNumTx, h.chNumTx, LibHeaderCounts);
    changed |= changeIf(d->ucastNumRx, h.ucastNumRx, LibHeaderCounts);
    changed |= changeIf(d->ucastNumTx, h.ucastNumTx, LibHeaderCounts);
    changed |= changeIf(d->mcastNumRx, h.mcastNumRx, LibHeaderCounts);
    changed |= changeIf(d->mcastNumTx, h.mcastNumTx, LibHeaderCounts);
    changed |= changeIf(d->sampleRate, h.sampleRate, LibHeaderSampleRate);
    changed |= changeIf(d->sampleByteNum, h.sampleByteNum, LibHeaderSampleByteNum);
    changed |= changeIf(d->pFrameNum, h.pFrameNum, LibHeaderFrames);
    changed |= changeIf(d->dscp, h.dscp, LibHeaderDscp);
    if (d->delayUs.load(std::memory_order_relaxed) != h.delayUs) {
        d->delayUs.store(h.delayUs);
        changed |= LibHeaderDelay;
    }
    changed |= changeTextIf(d->myClkId, sizeof(d->myClkId), h.myClkId, LibHeaderClockIds);
    changed |= changeTextIf(d->gmClkId, sizeof(d->gmClkId), h.gmClkId, LibHeaderClockIds);
    changed |= changeTextIf(d->model, sizeof(d->model), h.model, LibHeaderModel);
    changed |= changeIf(d->phyChNumRx, h.phyChNumRx, LibHeaderCounts);
    changed |= changeIf(d->phyChNumTx, h.phyChNumTx, LibHeaderCounts);
    if (changed)
        d->headerChanges.fetch_or(changed);
    return changed;
}

// Prepares the table entries the announced counts cover, before the counts become visible.
void ensureAnnouncedEntries(s_lib_dev *d, const DevHeader &h)
{
    libEnsureEntries(d, LibRxCh, h.chNumRx);
    libEnsureEntries(d, LibRtpCh, h.chNumRx);
    libEnsureEntries(d, LibUcastRx, h.ucastNumRx);
    libEnsureEntries(d, LibUcastTx, h.ucastNumTx);
    libEnsureEntries(d, LibMcastRx, h.mcastNumRx);
    libEnsureEntries(d, LibMcastTx, h.mcastNumTx);
    std::atomic_thread_fence(std::memory_order_release);
}

// The record reset, limited to what the slot's next device covers: the header, the counts and
// the valid ends; table entries are reset as the announced counts reach them.
void resetDevRecord(s_lib_dev *d)
{
    std::memset(d->devId, 0, sizeof(d->devId));
    std::memset(d->name, 0, sizeof(d->name));
    d->ip = 0;
    d->port = 0;
    d->chNumRx = d->chNumTx = 0;
    d->ucastNumRx = d->ucastNumTx = 0;
    d->mcastNumRx = d->mcastNumTx = 0;
    d->sampleRate = d->sampleByteNum = d->pFrameNum = d->dscp = 0;
    d->delayUs.store(0);
    std::memset(d->myClkId, 0, sizeof(d->myClkId));
    std::memset(d->gmClkId, 0, sizeof(d->gmClkId));
    std::memset(d->model, 0, sizeof(d->model));
    d->phyChNumRx = d->phyChNumTx = 0;
    d->ttl.store(0);
    d->dropAsked.store(false);
    d->headerChanges.store(0);
    d->fetchedRxCh = d->fetchedRtpCh = 0;
    d->fetchedUcastRx = d->fetchedUcastTx = 0;
    d->fetchedMcastRx = d->fetchedMcastTx = 0;
    d->fetchedActiveUcast = d->fetchedActiveMcast = 0;
    std::fill(std::begin(g_libReadTiming[d - g_libDevTable]), std::end(g_libReadTiming[d - g_libDevTable]),
              LibReadTiming{});
    d->mcastTxBegun.store(0);
    d->mcastTxRead.store(0);
    d->mcastTxAsk.store(0);
    d->ptpState = 0;
    d->ppm = 0;
    for (std::atomic<int> &end : d->validEntries)
        end.store(0, std::memory_order_release);
    const int slot = int(d - g_libDevTable);
    g_libDevExcessLogged[slot] = 0;
    g_libDevPollDue[slot].store(1, std::memory_order_relaxed);
    g_libDevIpBySlot[slot].store(0, std::memory_order_relaxed);
}

// Only the receive thread changes the list, so it may walk it without the mutex.
int findDevSlotById(const char *devId, uint64_t hash)
{
    for (int i = 0; i < g_libDevSlots.count; ++i) {
        const int slot = g_libDevSlots.ids[i];
        if (g_libDevIdHash[slot] == hash && std::strcmp(g_libDevTable[slot].devId, devId) == 0)
            return slot;
    }
    return -1;
}

// One line per device and address, not one per announcement of a device that keeps sending.
template<typename Say> void logOnce(uint64_t *last, const char *devId, uint32_t ip, uint32_t other, Say say)
{
    const uint64_t key = libHashText(devId) ^ (uint64_t(ip) << 17) ^ other;
    if (*last == key)
        return;
    *last = key;
    say();
}

// The slot's address changes (0: it holds none now). What was read of its tables at the old
// address is read again at the new one.
void setSlotAddress(int slot, uint32_t ip)
{
    s_lib_dev *d = &g_libDevTable[slot];
    setIfChanged(d->ip, ip);
    g_libDevIpBySlot[slot].store(ip, std::memory_order_relaxed);
    libRepoll(d, 0, LibTableCount);
}

// Answers still owed at an address that another device holds now, or none, are not that
// device's: they end at once, before any reply from there is read (the windows' waits end when
// the registry follows). Its channel-name pages still waited for follow it to newIp.
void forgetWhatWasAskedAt(uint32_t ip, uint32_t newIp)
{
    if (ip == 0)
        return;
    DeviceAsks::moveAddress(ip, newIp);
}

// Other devices whose address an announcement changed: one that lost it holds none until it is
// heard at an address of its own; one that was heard at another just now moves there.
void applyOtherChanges(const QVector<DeviceAccounts::Change> &changes)
{
    for (const DeviceAccounts::Change &c : changes) {
        const QByteArray id = c.devId.toUtf8();
        const int slot = findDevSlotById(id.constData(), libHashText(id.constData()));
        if (slot < 0)
            continue;
        if (c.from != c.to) {
            char from[16];
            std::snprintf(from, sizeof from, "%s", ipToText(c.from));
            if (c.to == 0)
                qCInfo(lcDevManager, "%s no longer holds %s: another device announces from there", id.constData(),
                       from);
            else
                qCInfo(lcDevManager, "%s moves from %s to %s, where it was heard", id.constData(), from,
                       ipToText(c.to));
            setSlotAddress(slot, c.to);
            forgetWhatWasAskedAt(c.from, c.to);
        }
        libNotifyDev(&g_libDevTable[slot], "updateDev");
    }
}

// One device per address and one address per device, kept by the device accounts: an address
// that announces another id is no longer its holder's, and a device heard at a second address
// while its own still announces moves only once that one falls silent.
void addOrUpdateDev(const DevHeader &h)
{
    const uint64_t hash = libHashText(h.devId);
    int slot = findDevSlotById(h.devId, hash);
    const QString id = QString::fromUtf8(h.devId);
    const DeviceAccounts::Verdict v = DeviceAccounts::heard(id, h.ip, g_libElapsedMs);
    applyOtherChanges(v.others);
    if (v.notTaken != 0) {
        // The user asked for that address: told, once, that the device is where it was.
        char asked[16];
        std::snprintf(asked, sizeof asked, "%s", ipToText(v.notTaken));
        qCInfo(lcDevManager, "%s is back at %s: the fixed address %s was not taken", h.devId, ipToText(h.ip),
               asked);
        emit coreEvents()->signal_showTips(
            QCoreApplication::translate("DeviceAccounts", "%1 is back at %2: the fixed address %3 was not taken")
                .arg(QString::fromUtf8(h.name), QLatin1String(ipToText(h.ip)), QLatin1String(asked)));
    }
    if (slot >= 0) {
        s_lib_dev *d = &g_libDevTable[slot];
        if (!v.taken && !v.atOwn) {
            // Heard elsewhere while its own address still announces: nothing of it goes anywhere
            // until that is settled; heard at both, it stays where it was.
            static uint64_t lastHeld = 0;
            logOnce(&lastHeld, h.devId, h.ip, d->ip, [&] {
                char from[16];
                std::snprintf(from, sizeof from, "%s", ipToText(h.ip));
                qCWarning(lcDevManager, "%s announces from %s while it still announces from %s", h.devId, from,
                          ipToText(d->ip));
            });
            if (v.stateChanged)
                libNotifyDev(d, "updateDev");
            return;
        }
        const bool moved = v.taken;
        const bool wasSet = clockIdSet(d->myClkId);
        ensureAnnouncedEntries(d, h);
        const uint32_t changed = writeHeader(d, h);
        if (moved) {
            d->dropAsked.store(false); // it took its new address at once: read there, not dropped
            libRepoll(d, 0, LibTableCount);
            forgetWhatWasAskedAt(v.left, h.ip);
        }
        g_libDevPollDue[slot].store(1, std::memory_order_relaxed); // the counts may have grown
        d->heardMs = g_libElapsedMs;
        d->ttl.store(LIB_TTL_MS);
        // What it runs now reaches the controller's record before anything else of it is read.
        if (changed)
            libNotifyDev(d, "headerDev");
        if (moved || v.stateChanged || clockIdSet(d->myClkId) != wasSet)
            libNotifyDev(d, "updateDev");
        return;
    }
    if (!v.taken)
        return;
    slot = -1;
    for (int s = 0; s < LIB_MAX_DEV && g_libDevSlots.count < LIB_MAX_DEV; ++s) {
        if (!g_libDevInUse[s]) {
            slot = s;
            break;
        }
    }
    if (slot < 0) {
        DeviceAccounts::forget(id);
        return;
    }
    s_lib_dev *d = &g_libDevTable[slot];
    resetDevRecord(d);
    ensureAnnouncedEntries(d, h);
    writeHeader(d, h);
    d->heardMs = g_libElapsedMs;
    d->ttl.store(LIB_TTL_MS);
    g_libDevIdHash[slot] = hash;
    {
        QMutexLocker lock(&g_libMutex);
        g_libDevSlots.append(slot);
        g_libDevInUse[slot] = true;
    }
    libNotifyDev(d, "addDev");
}

std::atomic<uint32_t> g_libLocalIp{0};
std::atomic<uint32_t> g_libLocalMask{0};

// A device's address is where its announcements come from: the "ip" it writes is only checked.
bool takeSenderAddress(DevHeader *h, uint32_t senderIp)
{
    static uint64_t lastRefused = 0;
    static uint64_t lastDisagreed = 0;
    if (!isSingleHostAddress(senderIp, g_libLocalIp.load(std::memory_order_relaxed),
                             g_libLocalMask.load(std::memory_order_relaxed))) {
        logOnce(&lastRefused, h->devId, senderIp, 0, [&] {
            qCWarning(lcDevManager, "announcement of %s from %s dropped: not a single host's address", h->devId,
                      ipToText(senderIp));
        });
        return false;
    }
    if (h->ip != senderIp) {
        logOnce(&lastDisagreed, h->devId, senderIp, h->ip, [&] {
            char named[16];
            std::snprintf(named, sizeof named, "%s", ipToText(h->ip));
            qCWarning(lcDevManager, "announcement of %s from %s names %s: its sender's address is taken", h->devId,
                      ipToText(senderIp), named);
        });
        h->ip = senderIp;
    }
    return true;
}

int handleAnnouncement(const FlatJson &j, uint32_t senderIp)
{
    if (isOps(j, "ops", "iAmTambrel")) {
        DevHeader h;
        // An announcement without an address of its own is no device yet.
        if (parseDevDetail(j, &h) && h.ip != 0 && takeSenderAddress(&h, senderIp))
            addOrUpdateDev(h);
        return 1;
    }
    const bool route = isOps(j, "ops", "updateRoute");
    if (!route && !isOps(j, "ops", "updateActive"))
        return 0;
    s_lib_dev *d = userCallLib_getDevByIp(senderIp);
    if (!d)
        return 0;
    if (route)
        libRepoll(d, LibRxCh, LIB_ROUTE_TABLES);
    else
        libRepoll(d, LibActiveUcast, LibTableCount);
    return 1;
}

// PTP event values come as texts; a plain JSON number is taken as well.
int eventInt(const FlatJson &j, const char *key)
{
    const char *text = nullptr;
    int length = 0;
    const FlatJson::Kind kind = j.value(key, &text, &length);
    if (kind == FlatJson::String)
        return libDecimalText(text, length);
    if (kind != FlatJson::Other || length == 0 || length > 40)
        return 0;
    char buffer[48];
    std::memcpy(buffer, text, size_t(length));
    buffer[length] = '\0';
    char *end = nullptr;
    const double d = std::strtod(buffer, &end);
    if (end == buffer || !std::isfinite(d) || d < -2147483648.0 || d > 2147483647.0)
        return 0;
    return int(d);
}

void ageSlots(LibSlotList &list, bool *inUse, int elapsedMs, bool devices)
{
    // The records lie far apart: asking for the next ones early overlaps their cache misses.
    constexpr int kAhead = 8;
    for (int i = 0; i < list.count;) {
        if (i + kAhead < list.count) {
            const int ahead = list.ids[i + kAhead];
            __builtin_prefetch(devices ? static_cast<const void *>(&g_libDevTable[ahead].ttl)
                                       : static_cast<const void *>(&g_libMcastTable[ahead].ttl),
                               1);
        }
        const int slot = list.ids[i];
        std::atomic<int> &ttl = devices ? g_libDevTable[slot].ttl : g_libMcastTable[slot].ttl;
        const int left = ttl.fetch_sub(elapsedMs) - elapsedMs;
        if (left >= 1 && !(devices && g_libDevTable[slot].dropAsked.load())) {
            ++i;
            continue;
        }
        if (devices) {
            DeviceAccounts::forget(QString::fromUtf8(g_libDevTable[slot].devId,
                                                     int(strnlen(g_libDevTable[slot].devId, sizeof g_libDevTable[slot].devId))));
            libNotifyDev(&g_libDevTable[slot], "delDev");
        } else {
            const s_lib_mcast &m = g_libMcastTable[slot];
            libCallUser_notify(QJsonObject{{QStringLiteral("name"), QString::fromUtf8(m.name)},
                                           {QStringLiteral("ops"), QStringLiteral("delMcast")},
                                           {QStringLiteral("sdp"), sdpToJson(m.sdp)}});
        }
        list.removeAt(i);
        inUse[slot] = false;
    }
}

} // namespace

void LibSlotList::removeAt(int index)
{
    std::memmove(ids + index, ids + index + 1, sizeof(int) * size_t(count - index - 1));
    --count;
}

int libTextLength(const char *data, int length)
{
    return data && length > 0 ? int(strnlen(data, size_t(length))) : 0;
}

void libPrintFault(const char *label, int line)
{
    std::printf("file=%s func=%s line=%d \n", __FILE__, label, line);
}

QJsonObject libParseObject(const char *data, int length, const char *label, int line, bool *ok)
{
    QJsonParseError error;
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(data, data && length > 0 ? length : 0), &error);
    const bool isObject = error.error == QJsonParseError::NoError && doc.isObject();
    if (ok)
        *ok = isObject;
    else if (!isObject)
        libPrintFault(label, line);
    return isObject ? doc.object() : QJsonObject();
}

bool libDecimalText(const char *text, int length, int *result)
{
    // Plain ASCII forms here; anything else as QString::toInt reads it.
    const char *p = text;
    const char *end = text + length;
    const auto white = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (p < end && white(*p))
        ++p;
    while (end > p && white(end[-1]))
        --end;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+'))
        ++p;
    const char *digits = p;
    int64_t n = 0;
    while (p < end && *p >= '0' && *p <= '9' && p - digits < 18)
        n = n * 10 + (*p++ - '0');
    if (p == end && p > digits) {
        n = negative ? -n : n;
        if (n < INT32_MIN || n > INT32_MAX)
            return false;
        *result = int(n);
        return true;
    }
    bool ok = false;
    const int value = QString::fromUtf8(text, length).toInt(&ok, 10);
    if (ok)
        *result = value;
    return ok;
}

int libDecimalText(const char *text, int length)
{
    int n = 0;
    return libDecimalText(text, length, &n) ? n : 0;
}

int libDecimal(const QJsonValue &value)
{
    int n = 0;
    return libDecimalStrict(value, &n) ? n : 0;
}

bool libDecimalStrict(const QJsonValue &value, int *result)
{
    if (!value.isString())
        return false;
    const QByteArray text = value.toString().toUtf8();
    return libDecimalText(text.constData(), int(text.size()), result);
}

void libSetText(char *field, int size, const char *text, int length)
{
    int n = text ? std::max(0, std::min(length, size - 1)) : 0;
    if (n < length) {
        // Do not keep the first bytes of a character that no longer fits.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    if (field[n] == '\0' && (n == 0 || std::memcmp(field, text, size_t(n)) == 0))
        return;
    if (n > 0)
        std::memcpy(field, text, size_t(n));
    field[n] = '\0';
}

void libSetText(char *field, int size, const QJsonValue &value)
{
    const QByteArray utf8 = value.toString().toUtf8();
    libSetText(field, size, utf8.constData(), int(utf8.size()));
}

uint64_t libHashText(const char *text)
{
    uint64_t h = 14695981039346656037ull; // FNV-1a
    for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; ++p)
        h = (h ^ *p) * 1099511628211ull;
    return h;
}

void libResetEntries(s_lib_dev *d, int table, int from, int to)
{
    for (int i = from; i < to; ++i) {
        switch (table) {
        case LibRxCh:
            d->rxChMap[i] = -1;
            break;
        case LibRtpCh:
            std::memset(&d->rtpChTable[i], 0, sizeof(s_lib_rtp_ch));
            d->rtpChTable[i].srcChId = -1;
            break;
        case LibUcastRx:
        case LibMcastRx: {
            s_lib_rx_stream &e = table == LibUcastRx ? d->ucastRxTable[i] : d->mcastRxTable[i];
            std::memset(&e, 0, sizeof(e));
            std::fill(std::begin(e.rtpChIdArr), std::end(e.rtpChIdArr), -1);
            break;
        }
        case LibUcastTx:
        case LibMcastTx: {
            s_lib_tx_stream &e = table == LibUcastTx ? d->ucastTxTable[i] : d->mcastTxTable[i];
            std::memset(&e, 0, sizeof(e));
            std::fill(std::begin(e.srcChIdArr), std::end(e.srcChIdArr), -1);
            break;
        }
        default:
            return;
        }
    }
}

void libEnsureEntries(s_lib_dev *d, int table, int count)
{
    count = std::min(count, LIB_TABLE_SIZE);
    const int end = d->validEntries[table].load(std::memory_order_relaxed);
    if (count <= end)
        return;
    libResetEntries(d, table, end, count);
    d->validEntries[table].store(count, std::memory_order_release);
}

void libNotifyDev(const s_lib_dev *d, const char *ops)
{
    libCallUser_notify(QJsonObject{{QStringLiteral("devId"), QString::fromUtf8(d->devId)},
                                   {QStringLiteral("ip"), QString::fromLatin1(ipToText(d->ip))},
                                   {QStringLiteral("name"), QString::fromUtf8(d->name)},
                                   {QStringLiteral("ops"), QLatin1String(ops)}});
}

s_lib_dev *libFindDevByIpLocked(uint32_t ip)
{
    // A device that lost its address holds none: 0 is nobody's.
    if (ip == 0)
        return nullptr;
    for (int i = 0; i < g_libDevSlots.count; ++i) {
        const int slot = g_libDevSlots.ids[i];
        if (g_libDevIpBySlot[slot].load(std::memory_order_relaxed) == ip)
            return &g_libDevTable[slot];
    }
    return nullptr;
}

int userCallLib_handleUdp_mcast(const char *data, int length, uint32_t senderIp, uint16_t senderPort)
{
    Q_UNUSED(senderPort);
    libTakeExpiry();
    length = libTextLength(data, length);
    FlatJson j;
    bool ok = true;
    if (!j.parse(data, length))
        j.fromObject(libParseObject(data, length, "mcast", __LINE__, &ok));
    if (!ok)
        libPrintFault("mcast", __LINE__);
    if (handleAnnouncement(j, senderIp) == 1)
        return 1;
    s_lib_dev *d = userCallLib_getDevByIp(senderIp);
    if (!d)
        return 0;
    if (!ok)
        libPrintFault("userCallLib_handleUdp_mcast", __LINE__);
    if (isOps(j, "event", "masterOffset")) {
        d->ptpState = eventInt(j, "state");
        return 1;
    }
    if (isOps(j, "event", "adjustFreq")) {
        d->ppm = eventInt(j, "ppm");
        return 1;
    }
    return 0;
}

void userCallLib_setLocalAddress(uint32_t ip, uint32_t netmask)
{
    g_libLocalIp.store(ip, std::memory_order_relaxed);
    g_libLocalMask.store(netmask, std::memory_order_relaxed);
}

void userCallLib_tick(int elapsedMs)
{
    libTakeExpiry();
    // Wraps after 24.8 days instead of overflowing.
    g_libElapsedMs = int32_t(uint32_t(g_libElapsedMs) + uint32_t(elapsedMs));
    {
        QMutexLocker lock(&g_libMutex);
        ageSlots(g_libDevSlots, g_libDevInUse, elapsedMs, true);
        ageSlots(g_libMcastSlots, g_libMcastInUse, elapsedMs, false);
    }
    if (g_libElapsedMs % 10 >= 10 - elapsedMs)
        devPollAll();
}

s_lib_dev *userCallLib_getDevByIp(uint32_t ip)
{
    QMutexLocker lock(&g_libMutex);
    return libFindDevByIpLocked(ip);
}

s_lib_dev *userCallLib_getDevById(const char *devId)
{
    if (!devId)
        return nullptr;
    const uint64_t hash = libHashText(devId);
    QMutexLocker lock(&g_libMutex);
    for (int i = 0; i < g_libDevSlots.count; ++i) {
        const int slot = g_libDevSlots.ids[i];
        if (g_libDevIdHash[slot] == hash && std::strcmp(g_libDevTable[slot].devId, devId) == 0)
            return &g_libDevTable[slot];
    }
    return nullptr;
}

QList<s_lib_dev *> userCallLib_getAllDev()
{
    QList<s_lib_dev *> result;
    QMutexLocker lock(&g_libMutex);
    result.reserve(g_libDevSlots.count);
    for (int i = 0; i < g_libDevSlots.count; ++i)
        result.append(&g_libDevTable[g_libDevSlots.ids[i]]);
    return result;
}

void userCallLib_expireAll()
{
    g_libExpiryAsked.store(true);
}

void userCallLib_dropDev(const char *devId)
{
    if (!devId)
        return;
    const uint64_t hash = libHashText(devId);
    QMutexLocker lock(&g_libMutex);
    for (int i = 0; i < g_libDevSlots.count; ++i) {
        const int slot = g_libDevSlots.ids[i];
        if (g_libDevIdHash[slot] == hash && std::strcmp(g_libDevTable[slot].devId, devId) == 0)
            g_libDevTable[slot].dropAsked.store(true);
    }
}

void libTakeExpiry()
{
    if (!g_libExpiryAsked.exchange(false))
        return;
    QMutexLocker lock(&g_libMutex);
    for (int i = 0; i < g_libDevSlots.count; ++i)
        g_libDevTable[g_libDevSlots.ids[i]].ttl.store(0);
    for (int i = 0; i < g_libMcastSlots.count; ++i)
        g_libMcastTable[g_libMcastSlots.ids[i]].ttl.store(0);
    ageSlots(g_libDevSlots, g_libDevInUse, 0, true);
    ageSlots(g_libMcastSlots, g_libMcastInUse, 0, false);
}

int libRxChMapAt(const s_lib_dev *d, int ch)
{
    if (!d || ch < 0 || ch >= d->validEntries[LibRxCh].load(std::memory_order_acquire))
        return -1;
    return d->rxChMap[ch];
}

const s_lib_rtp_ch *libRtpChAt(const s_lib_dev *d, int id)
{
    static const s_lib_rtp_ch empty = {{0}, -1};
    if (!d || id < 0 || id >= d->validEntries[LibRtpCh].load(std::memory_order_acquire))
        return &empty;
    return &d->rtpChTable[id];
}

const s_lib_rx_stream *libRxStreamAt(const s_lib_dev *d, bool mcast, int id)
{
    static const s_lib_rx_stream empty = {{0, 0, 0, 0, 0, 0}, {-1, -1, -1, -1, -1, -1, -1, -1}, false};
    if (!d || id < 0 ||
        id >= d->validEntries[mcast ? LibMcastRx : LibUcastRx].load(std::memory_order_acquire))
        return &empty;
    return mcast ? &d->mcastRxTable[id] : &d->ucastRxTable[id];
}

const s_lib_tx_stream *libTxStreamAt(const s_lib_dev *d, bool mcast, int id)
{
    static const s_lib_tx_stream empty = {{0, 0, 0, 0, 0, 0}, {-1, -1, -1, -1, -1, -1, -1, -1}, {0}};
    if (!d || id < 0 ||
        id >= d->validEntries[mcast ? LibMcastTx : LibUcastTx].load(std::memory_order_acquire))
        return &empty;
    return mcast ? &d->mcastTxTable[id] : &d->ucastTxTable[id];
}

QJsonObject sdpToJson(const s_sdp &sdp)
{
    return QJsonObject{{QStringLiteral("chNum"), QString::number(sdp.chNum)},
                       {QStringLiteral("dstIp"), QString::fromLatin1(ipToText(sdp.dstIp))},
                       {QStringLiteral("dstPort"), QString::number(sdp.dstPort)},
                       {QStringLiteral("rtpTsOffset"), QString::number(sdp.rtpTsOffset)},
                       {QStringLiteral("sampleByteNum"), QString::number(sdp.sampleByteNum)},
                       {QStringLiteral("srcIp"), QString::fromLatin1(ipToText(sdp.srcIp))}};
}

s_sdp parseSdpJson(const QJsonObject &o)
{
    // Decimal texts truncated to the width of their field.
    const auto number = [&o](const char *key) {
        return uint32_t(field(o, key).toString().toLongLong(nullptr, 10));
    };
    const auto address = [&o](const char *key) {
        return ipStringToU32(field(o, key).toString().toLatin1().constData());
    };
    s_sdp sdp;
    sdp.srcIp = address("srcIp");
    sdp.dstIp = address("dstIp");
    sdp.dstPort = uint16_t(number("dstPort"));
    sdp.chNum = uint8_t(number("chNum"));
    sdp.sampleByteNum = uint8_t(number("sampleByteNum"));
    sdp.rtpTsOffset = number("rtpTsOffset");
    return sdp;
}

const char *ipToText(uint32_t ip)
{
    thread_local char text[16];
    std::snprintf(text, sizeof(text), "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xFFu, (ip >> 8) & 0xFFu,
                  ip & 0xFFu);
    return text;
}

uint32_t userCallLib_takeHeaderChanges(s_lib_dev *dev)
{
    return dev ? dev->headerChanges.exchange(0) : 0;
}
