#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

// One device found by the text discovery broadcast.
struct LinkDevRecord
{
    uint32_t ip;          // host order, first dotted part in the top byte; 0 = none
    uint32_t otherIp;     // the reply's other address line, when it has two; 0 = none
    char board_model[64]; // zero-terminated, at most 63 characters
    char hostname[64];
    char firmware[64];
    char status[64];  // last upgrade status word (upgrade tool only)
    uint8_t selected; // 1 while the device takes part in a running upgrade
};

constexpr int kLinkDevTableSize = 64;

// The two programs read discovery replies slightly differently.
enum class LinkParseVariant {
    Controller, // a record is in use with an address and a board model
    Upgrader,   // ... and a host name; repeated host names are dropped
};

// The table of one discovering program, zeroed before each discovery.
struct LinkDevTable
{
    LinkDevRecord recs[kLinkDevTableSize];
    QList<QByteArray> seenHostnames; // host names taken during this discovery (upgrade tool)

    LinkDevTable() { clear(); }
    void clear();
    bool isInUse(int index, LinkParseVariant variant) const;
    int usedCount(LinkParseVariant variant) const;
};

namespace LinkProto {

constexpr quint16 kPort = 9999;
constexpr int kRecvBufferSize = 1500;
constexpr int kFieldMax = 63;

extern const char kDiscoveryRequest[];  // "AreYouTambrelLink?", sent without terminator
extern const char kDiscoveryReplyTag[]; // "iAmTambrelLink!"

// Upgrade status words, in the order a successful upgrade reports them.
extern const char kStatusStart[];
extern const char kStatusTransportFailed[];
extern const char kStatusTransportOk[];
extern const char kStatusInstallFailed[];
extern const char kStatusInstallOk[];

QByteArray discoveryRequest();
// path: where the file server has the firmware ("/..."), or empty for its root.
QByteArray makeUpgradeCommand(const QByteArray &hostname, const QString &serverIp, int httpPort,
                              const QByteArray &path = QByteArray());
QByteArray makeFixedIpGet(const QByteArray &hostname);
QByteArray makeFixedIpSet(const QByteArray &hostname, const QString &addressWithPrefix,
                          const QString &gateway, const QString &dns);
QByteArray makeFixedIpClear(const QByteArray &hostname);
QByteArray makeStartSsh(const QByteArray &hostname);
bool isSshStarted(const QByteArray &answer);

// True when a received text holds both "ip=" and "iAmTambrelLink!", the condition for parseUdp.
bool isDiscoveryReply(const char *text);

// Reads one discovery reply (zero-terminated) into the first record not in use.
void parseUdp(LinkDevTable &table, const char *text, LinkParseVariant variant);

struct UpgradeStatusAnswer
{
    QByteArray hostname; // cut at the first blank
    QByteArray word;     // everything after the first " upgrade ", at most 63 characters
};

// Reads "hostname=H upgrade WORD"; false for any other datagram.
bool readUpgradeStatus(const QByteArray &datagram, UpgradeStatusAnswer *answer);

// The chosen adapter's network (host order).
struct LinkNetwork
{
    uint32_t ip = 0;
    uint32_t netmask = 0;

    bool contains(uint32_t address) const
    {
        return ip != 0 && netmask != 0 && address != 0 && (address & netmask) == (ip & netmask);
    }
};

// Sets the status of every selected record whose host name is the answer's, when the answer came
// from one of that device's discovered addresses or from any address on the adapter's network (a
// device may come back from its restart at a new address; the status changes only what is shown).
// sender: host order. Returns how many changed.
int applyUpgradeStatus(LinkDevTable &table, const UpgradeStatusAnswer &answer, uint32_t sender,
                       const LinkNetwork &adapter);

// True while a status text means the device is still fetching or installing: it holds "start" or
// "transport=1" anywhere.
bool isUpgradeInProgress(const char *status);

// "transport=0", "install=0" or "install=1": what a device did in the end.
bool isFinalUpgradeWord(const QByteArray &word);

} // namespace LinkProto
