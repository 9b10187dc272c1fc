// SAP stream table: one record per announced multicast group, taken from the SDP text by plain
// substring searches (the few lines the devices write; no general SDP parser).

#include "DevManager.h"
#include "devmanager_p.h"
#include "ipaddr.h"
#include "libhooks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kSapHeader = 8;     // version/flags, auth length 0, message id hash, IPv4 origin
constexpr int kSdpOffset = 24;    // after the header and "application/sdp\0"
constexpr int kSdpTextMax = 2048; // SDP text looked at (a datagram holds less than 1500 bytes)

struct SapStream
{
    s_sdp sdp;
    char name[64];
    int sampleRate;
    int pFrameNum;
    char clockId[24];
};

const char *skipBlanks(const char *p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// Reads the address at p with ipStringToU32: blanks before it are skipped, and it ends at the
// next blank or line end (so that a short address never borrows dots from the lines after it);
// a "/32" suffix ends the last number.
uint32_t addressAt(const char *p)
{
    p = skipBlanks(p);
    char token[32];
    size_t n = 0;
    while (n < sizeof(token) - 1 && p[n] && p[n] != ' ' && p[n] != '\t' && p[n] != '\r' && p[n] != '\n') {
        token[n] = p[n];
        ++n;
    }
    token[n] = '\0';
    return ipStringToU32(token);
}

// The first c in [p, end), or null.
const char *findIn(const char *p, const char *end, char c)
{
    const void *hit = std::memchr(p, c, size_t(end - p));
    return static_cast<const char *>(hit);
}

const char *after(const char *text, const char *key)
{
    const char *p = std::strstr(text, key);
    return p ? p + std::strlen(key) : nullptr;
}

// text: the NUL-terminated SDP body.
bool parseSapSdp(const char *text, SapStream *out)
{
    std::memset(out, 0, sizeof(*out));

    const char *name = after(text, "s=");
    const char *nameEnd = name ? std::strchr(name, '\n') : nullptr;
    if (!nameEnd)
        return false;
    // SDP lines end in CRLF: the carriage return is no part of the name.
    const char *nameStop = (nameEnd > name && nameEnd[-1] == '\r') ? nameEnd - 1 : nameEnd;
    libSetText(out->name, sizeof(out->name), name, int(nameStop - name));

    if (const char *filter = after(text, "a=source-filter: incl IN IP4 ")) {
        const char *dst = skipBlanks(filter);
        out->sdp.dstIp = addressAt(dst);
        const char *space = std::strchr(dst, ' ');
        if (!space)
            return false;
        out->sdp.srcIp = addressAt(space + 1);
    } else {
        const char *origin = after(text, " IN IP4 ");
        const char *conn = after(text, "c=IN IP4 ");
        if (!origin || !conn)
            return false;
        out->sdp.srcIp = addressAt(origin);
        out->sdp.dstIp = addressAt(conn);
    }

    const char *media = after(text, "m=audio ");
    if (!media)
        return false;
    out->sdp.dstPort = uint16_t(std::strtol(media, nullptr, 0));

    // "L24/48000/2"; without its channel count ("L24/48000") the stream has one channel. Every
    // part is looked for on the rtpmap line alone ("RTP/AVP" of another line is no count).
    const char *rtpmap = after(text, "a=rtpmap:");
    if (!rtpmap)
        return false;
    const char *lineEnd = rtpmap + std::strcspn(rtpmap, "\r\n");
    const char *width = nullptr;
    for (const char *p = rtpmap; p + 1 < lineEnd && !width; ++p) {
        if (p[0] == ' ' && p[1] == 'L')
            width = p + 2;
    }
    const char *rate = width ? findIn(width, lineEnd, '/') : nullptr;
    if (!rate)
        return false;
    const char *channels = findIn(rate + 1, lineEnd, '/');
    const long bytes = std::strtol(width, nullptr, 0) / 8;
    // strtol gives a long: a rate beyond int is held at its end, never wrapped.
    out->sampleRate = int(std::clamp<long>(std::strtol(rate + 1, nullptr, 10), INT_MIN, INT_MAX));
    const long chNum = channels ? std::strtol(channels + 1, nullptr, 10) : 1;

    const char *ptime = after(text, "a=ptime:");
    if (!ptime)
        return false;
    const double frames = double(out->sampleRate / 1000) * std::strtod(ptime, nullptr) + 0.01;
    out->pFrameNum = (std::isfinite(frames) && std::fabs(frames) < 2147483647.0) ? int(frames) : 0;

    const char *clock = after(text, "a=ts-refclk:ptp=IEEE1588-2008:");
    if (!clock)
        return false;
    // Up to 23 characters, never past the end of the text.
    libSetText(out->clockId, sizeof(out->clockId), clock, int(strnlen(clock, 23)));

    const char *mediaclk = after(text, "a=mediaclk:direct=");
    if (!mediaclk)
        return false;
    out->sdp.rtpTsOffset = uint32_t(std::strtoul(mediaclk, nullptr, 0));

    if (chNum < 1 || chNum > LIB_STREAM_CH || bytes < 1 || bytes > 4)
        return false;
    out->sdp.chNum = uint8_t(chNum);
    out->sdp.sampleByteNum = uint8_t(bytes);
    return out->sdp.srcIp != 0 && out->sdp.dstIp != 0 && out->sdp.dstPort != 0;
}

template<typename T> void setIfChanged(T &field, const T &value)
{
    if (std::memcmp(&field, &value, sizeof(T)) != 0)
        field = value;
}

void writeStream(s_lib_mcast *m, const SapStream &s, const char *sdpText, int sdpLength)
{
    setIfChanged(m->sdp, s.sdp);
    libSetText(m->name, sizeof(m->name), s.name, int(strnlen(s.name, sizeof(s.name))));
    setIfChanged(m->sampleRate, s.sampleRate);
    setIfChanged(m->pFrameNum, s.pFrameNum);
    libSetText(m->clockId, sizeof(m->clockId), s.clockId, int(strnlen(s.clockId, sizeof(s.clockId))));
    libSetText(m->sdpText, sizeof(m->sdpText), sdpText, sdpLength);
}

int findMcastSlotLocked(uint32_t dstIp)
{
    for (int i = 0; i < g_libMcastSlots.count; ++i) {
        const int slot = g_libMcastSlots.ids[i];
        if (g_libMcastDstBySlot[slot] == dstIp)
            return slot;
    }
    return -1;
}

} // namespace

bool userCallLib_handleUdp_sap(const char *data, int length, uint32_t senderIp, uint16_t senderPort)
{
    Q_UNUSED(senderIp);
    Q_UNUSED(senderPort);
    libTakeExpiry();
    if (!data || length < kSdpOffset || std::memcmp(data + kSapHeader, "application/sdp", 16) != 0)
        return false;
    // A NUL-terminated copy of the body keeps every search inside the datagram.
    char text[kSdpTextMax + 1];
    const int textLength =
        int(strnlen(data + kSdpOffset, size_t(std::min(length - kSdpOffset, kSdpTextMax))));
    std::memcpy(text, data + kSdpOffset, size_t(textLength));
    text[textLength] = '\0';

    SapStream stream;
    if (!parseSapSdp(text, &stream))
        return false;

    // Only this thread changes the list, so it may be searched without the mutex.
    int slot = findMcastSlotLocked(stream.sdp.dstIp);
    if (slot >= 0) {
        s_lib_mcast *m = &g_libMcastTable[slot];
        writeStream(m, stream, text, textLength);
        m->ttl.store(LIB_TTL_MS);
        return false;
    }
    for (int s = 0; s < LIB_MAX_MCAST && slot < 0 && g_libMcastSlots.count < LIB_MAX_MCAST; ++s) {
        if (!g_libMcastInUse[s])
            slot = s;
    }
    if (slot < 0)
        return false;
    s_lib_mcast *m = &g_libMcastTable[slot];
    writeStream(m, stream, text, textLength);
    m->ttl.store(LIB_TTL_MS);
    g_libMcastDstBySlot[slot] = stream.sdp.dstIp; // fixed while the slot is in use
    {
        QMutexLocker lock(&g_libMutex);
        g_libMcastSlots.append(slot);
        g_libMcastInUse[slot] = true;
    }
    libCallUser_notify(QJsonObject{{QStringLiteral("name"), QString::fromUtf8(m->name)},
                                   {QStringLiteral("ops"), QStringLiteral("addMcast")},
                                   {QStringLiteral("sdp"), sdpToJson(m->sdp)}});
    return false;
}

s_lib_mcast *userCallLib_getMcastByIp(uint32_t dstIp)
{
    QMutexLocker lock(&g_libMutex);
    const int slot = findMcastSlotLocked(dstIp);
    return slot >= 0 ? &g_libMcastTable[slot] : nullptr;
}

QList<s_lib_mcast *> userCallLib_getAllMcast()
{
    QList<s_lib_mcast *> result;
    QMutexLocker lock(&g_libMutex);
    result.reserve(g_libMcastSlots.count);
    for (int i = 0; i < g_libMcastSlots.count; ++i)
        result.append(&g_libMcastTable[g_libMcastSlots.ids[i]]);
    return result;
}
