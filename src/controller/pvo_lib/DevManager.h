#pragma once

// The device-manager library: the controller's picture of the network. One record per announced
// device and per SAP-announced stream, fed with datagrams and ticks by the receive thread.
//
// Threads: only the receive thread calls the userCallLib_handleUdp_* entries, userCallLib_tick
// and devPollAll, and only it writes the records (apart from ttl and delayUs, which are atomic).
// The lookups may be called from any thread; they hand out pointers into tables reserved at
// start-up that stay valid for the whole run, while the receive thread may rewrite the record
// behind them at any time. A header field is only written when its value changes, and every text
// stays NUL-terminated within its field (a text that is being changed may be seen half
// rewritten); a route table being polled again may be seen half refilled.

#include <QJsonObject>
#include <QList>
#include <QMutex>

#include <atomic>
#include <cstdint>

constexpr int LIB_MAX_DEV = 1024;
constexpr int LIB_MAX_MCAST = 1024;
constexpr int LIB_TABLE_SIZE = 4096; // entries of each route table
constexpr int LIB_STREAM_CH = 8;     // channels of one stream
constexpr int LIB_TTL_MS = 120000;   // lifetime of a record without a new announcement
// A device unheard from its address for longer gives the address up to another that announces
// from it, and may move itself (devices announce every 2 s; a lost announcement or two is not
// silence).
constexpr int LIB_SILENT_MS = 8000;

// Stream description; addresses in host byte order.
struct s_sdp
{
    uint32_t srcIp;
    uint32_t dstIp;
    uint16_t dstPort;
    uint8_t chNum;
    uint8_t sampleByteNum;
    uint32_t rtpTsOffset;
};
static_assert(sizeof(s_sdp) == 16, "s_sdp is the 16-byte stream description");

// One rtp channel of a receiving device: which device's transmit channel it carries
// (srcDevId empty: a multicast receive stream carries it).
struct s_lib_rtp_ch
{
    char srcDevId[64];
    int srcChId;
};

struct s_lib_rx_stream
{
    s_sdp sdp;
    int rtpChIdArr[LIB_STREAM_CH];
    bool active;
};

struct s_lib_tx_stream
{
    s_sdp sdp;
    int srcChIdArr[LIB_STREAM_CH];
    char name[64];
};

// The poll requests, in polling order; the first six are also the route tables.
enum LibTable {
    LibRxCh,
    LibRtpCh,
    LibUcastRx,
    LibUcastTx,
    LibMcastRx,
    LibMcastTx,
    LibActiveUcast,
    LibActiveMcast,
    LibTableCount
};
constexpr int LIB_ROUTE_TABLES = 6;

// One announced device. No default member initialisers: the table lives in zero-initialised
// storage and only the pages a device uses are ever touched.
struct s_lib_dev
{
    // Header, replaced by every announcement.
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
    std::atomic<int> delayUs; // also written by the device window after a delay change
    char myClkId[32];
    char gmClkId[32];
    char model[64];
    int phyChNumRx;
    int phyChNumTx;
    std::atomic<int> ttl; // set to 0 by other code to drop the device at the next tick
    // Asked by userCallLib_dropDev: the next tick drops the device even if it announced itself
    // from where it was meanwhile; only a move to another address it took ends the ask.
    std::atomic<bool> dropAsked;
    // Header fields (LibHeaderField bits) an announcement changed since the controller last took
    // them (userCallLib_takeHeaderChanges).
    std::atomic<uint32_t> headerChanges;

    // Route tables, indexed by the device's own ids.
    int rxChMap[LIB_TABLE_SIZE];
    s_lib_rtp_ch rtpChTable[LIB_TABLE_SIZE];
    s_lib_rx_stream ucastRxTable[LIB_TABLE_SIZE];
    s_lib_rx_stream mcastRxTable[LIB_TABLE_SIZE];
    s_lib_tx_stream ucastTxTable[LIB_TABLE_SIZE];
    s_lib_tx_stream mcastTxTable[LIB_TABLE_SIZE];

    // The id from which the next poll request of each table starts.
    int fetchedRxCh;
    int fetchedRtpCh;
    int fetchedUcastRx;
    int fetchedUcastTx;
    int fetchedMcastRx;
    int fetchedMcastTx;
    int fetchedActiveUcast;
    int fetchedActiveMcast;
    // Reads of the multicast transmit table are numbered as they begin from its first entry
    // (receive thread): the latest one begun, the latest one stored complete, and the number a
    // page wants a read to reach (raised from any thread; the poller begins one when it is ahead).
    std::atomic<int> mcastTxBegun;
    std::atomic<int> mcastTxRead;
    std::atomic<int> mcastTxAsk;

    // g_libElapsedMs when the device last announced itself from its address (receive thread).
    int32_t heardMs;

    int ptpState; // "state" of the last "masterOffset" event
    int ppm;      // "ppm" of the last "adjustFreq" event

    // Per route table (LibRxCh .. LibMcastTx): the entries below this index have been reset
    // since the slot was taken; those at or above it read as empty whatever the memory holds.
    // It is never below the announced count of the table. Use the lib*At helpers when an index
    // comes from a device rather than from a count.
    std::atomic<int> validEntries[LIB_ROUTE_TABLES];
};

// The header fields an announcement can change, as bits of s_lib_dev::headerChanges.
enum LibHeaderField : uint32_t {
    LibHeaderName = 1u << 0,
    LibHeaderPort = 1u << 1,
    LibHeaderCounts = 1u << 2, // route-table and channel counts, physical ones too
    LibHeaderSampleRate = 1u << 3,
    LibHeaderSampleByteNum = 1u << 4,
    LibHeaderFrames = 1u << 5, // frames per packet
    LibHeaderDscp = 1u << 6,
    LibHeaderDelay = 1u << 7,
    LibHeaderClockIds = 1u << 8,
    LibHeaderModel = 1u << 9,
};

// One SAP-announced stream, keyed by sdp.dstIp.
struct s_lib_mcast
{
    s_sdp sdp;
    char name[64];
    int sampleRate;
    int pFrameNum;
    char clockId[24];
    char sdpText[1472];
    std::atomic<int> ttl;
};

// Guards the lists of used slots only (lookups, snapshots, slot additions, the ageing pass).
// "delDev" and "delMcast" are delivered with it held: do not call the lookups while handling them.
extern QMutex g_libMutex;

// Datagram entries of the receive thread. data need not be NUL-terminated; at most length bytes
// are read, and a datagram's text ends at its first NUL byte, as for the replies.
int userCallLib_handleUdp_mcast(const char *data, int length, uint32_t senderIp, uint16_t senderPort);
bool userCallLib_handleUdp_sap(const char *data, int length, uint32_t senderIp, uint16_t senderPort);
int userCallLib_handleUdp_gui(const char *data, int length, uint32_t senderIp);
// True for the answer to a route table read: only the library asks for these and stores them.
bool userCallLib_isRouteTableReply(const QString &ops);
// The controller's own address and its network's mask on the chosen adapter (host order, 0 while
// not known): announcements from them, or from anything but a single host, are not a device's.
void userCallLib_setLocalAddress(uint32_t ip, uint32_t netmask);
// Ageing of both tables, then polling; the receive thread calls it with 20 every 20 ms.
void userCallLib_tick(int elapsedMs);

// Lookups, from any thread.
s_lib_dev *userCallLib_getDevByIp(uint32_t ip);
s_lib_dev *userCallLib_getDevById(const char *devId);
QList<s_lib_dev *> userCallLib_getAllDev();
s_lib_mcast *userCallLib_getMcastByIp(uint32_t dstIp);
QList<s_lib_mcast *> userCallLib_getAllMcast();
// Every used device and stream leaves (the user's refresh): the thread that reads the devices'
// datagrams drops them all before the next announcement, stream description or tick it handles,
// so that no datagram read after the call keeps one, however soon after it came.
void userCallLib_expireAll();
// devId leaves at the next tick (it accepted a change of its address and is read afresh when it
// announces itself again), unless it is heard at another address first: then it has moved and
// its record, read again there, follows it. An announcement from where it was does not keep it.
void userCallLib_dropDev(const char *devId);

// Route polling: one request per incomplete table of every device.
void devPollAll();
// Reads of devId's multicast transmit table, from any thread. A mark is the number of the latest
// read begun (-1 for an unknown device). A reread asks for a complete read begun after the mark's
// read: a read already begun since (after the device's "updateRoute", say) is not thrown away, one
// is begun only when none has been. It returns the mark to wait on (the latest read begun for a
// mark the slot's reads have not reached), -1 for an unknown device. ReadSince is true once a
// read begun after the mark has been stored.
int userCallLib_mcastTxReadMark(const char *devId);
int userCallLib_rereadMcastTx(const char *devId, int mark);
bool userCallLib_mcastTxReadSince(const char *devId, int mark);
// The mark of the latest read stored complete (-1 for an unknown device).
int userCallLib_mcastTxReadStored(const char *devId);
bool isRouteComplete(const s_lib_dev *dev);
// The header fields announced changed since the last call (LibHeaderField bits), cleared. The
// library notifies "headerDev" when an announcement changed any; an unchanged one sets none.
uint32_t userCallLib_takeHeaderChanges(s_lib_dev *dev);

// Table reads that are safe for any index (ids out of range or past validEntries read as empty).
int libRxChMapAt(const s_lib_dev *dev, int ch);
const s_lib_rtp_ch *libRtpChAt(const s_lib_dev *dev, int id);
const s_lib_rx_stream *libRxStreamAt(const s_lib_dev *dev, bool mcast, int id);
const s_lib_tx_stream *libTxStreamAt(const s_lib_dev *dev, bool mcast, int id);

// The "sdp" object: {"chNum","dstIp","dstPort","rtpTsOffset","sampleByteNum","srcIp"}, all texts.
QJsonObject sdpToJson(const s_sdp &sdp);
s_sdp parseSdpJson(const QJsonObject &object);

// "%u.%u.%u.%u" in a per-thread buffer, valid until the next call on the same thread.
const char *ipToText(uint32_t ip);
