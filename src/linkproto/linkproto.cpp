/*
 * Builds the text commands for devices, reads their discovery replies into a fixed table and
 * writes upgrade status words into its records. A discovery starts with clear(); each text that
 * passes isDiscoveryReply() then goes to parseUdp(), which takes the lowest free record. During an
 * upgrade, readUpgradeStatus() splits an answer and applyUpgradeStatus() stores its word in
 * matching records that have been marked as selected. The table has no lock, so calls on the same
 * table must not overlap.
 */
#include "linkproto.h"

#include "ipaddr.h"

#include <QDebug>

#include <cstdio>
#include <cstring>

namespace LinkProto {

const char kDiscoveryRequest[] = "AreYouTambrelLink?";
const char kDiscoveryReplyTag[] = "iAmTambrelLink!";
const char kStatusStart[] = "start";
const char kStatusTransportFailed[] = "transport=0";
const char kStatusTransportOk[] = "transport=1";
const char kStatusInstallFailed[] = "install=0";
const char kStatusInstallOk[] = "install=1";

namespace {

void traceLine(const char *func, int line)
{
    std::printf("file=%s func=%s line=%d \n", __FILE__, func, line);
    std::fflush(stdout);
}

// Copies the value after key up to the next line feed into field; without a line feed the
// field keeps what it had.
void readLineValue(const char *text, const char *key, char (&field)[64])
{
    const char *at = std::strstr(text, key);
    if (!at)
        return;
    const char *value = at + std::strlen(key);
    const char *lf = std::strchr(value, '\n');
    if (!lf)
        return;
    // The cut at 63 leaves room for the terminator in the 64-byte field: of an 80-character value
    // the first 63 are kept and field[63] becomes zero.
    size_t n = static_cast<size_t>(lf - value);
    if (n > static_cast<size_t>(kFieldMax))
        n = kFieldMax;
    std::memcpy(field, value, n);
    field[n] = '\0';
}

} // namespace

QByteArray discoveryRequest()
{
    return QByteArray(kDiscoveryRequest);
}

QByteArray makeUpgradeCommand(const QByteArray &hostname, const QString &serverIp, int httpPort,
                              const QByteArray &path)
{
    return "hostname=" + hostname + " upgrade http://" + serverIp.toLatin1() + ':' +
           QByteArray::number(httpPort) + path;
}

QByteArray makeFixedIpGet(const QByteArray &hostname)
{
    return "hostname=" + hostname + " fixedIp get";
}

// The prefix length is part of addressWithPrefix. An empty gateway still leaves both blanks around
// it, so the DNS value does not move into its position.
QByteArray makeFixedIpSet(const QByteArray &hostname, const QString &addressWithPrefix,
                          const QString &gateway, const QString &dns)
{
    return "hostname=" + hostname + " fixedIp set " + addressWithPrefix.toLatin1() + ' ' +
           gateway.toLatin1() + ' ' + dns.toLatin1();
}

QByteArray makeFixedIpClear(const QByteArray &hostname)
{
    return "hostname=" + hostname + " fixedIp clear";
}

QByteArray makeStartSsh(const QByteArray &hostname)
{
    return "hostname=" + hostname + " startSsh";
}

bool isSshStarted(const QByteArray &answer)
{
    return answer.contains("startSsh ok");
}

bool isDiscoveryReply(const char *text)
{
    return text && std::strstr(text, "ip=") && std::strstr(text, kDiscoveryReplyTag);
}

void parseUdp(LinkDevTable &table, const char *text, LinkParseVariant variant)
{
    if (!text)
        return;
    // A record counts as free until it has what the variant requires, so a reply without a board
    // model leaves its slot to the next reply. Once all 64 are in use, further replies are
    // dropped.
    int index = 0;
    while (index < kLinkDevTableSize && table.isInUse(index, variant))
        ++index;
    if (index == kLinkDevTableSize)
        return;
    LinkDevRecord &rec = table.recs[index];

    const char *ipAt = std::strstr(text, "ip=");
    if (ipAt) {
        rec.ip = ipStringToU32(ipAt + 3);
        const char *lf = std::strchr(ipAt + 3, '\n');
        if (lf) {
            // A second address line wins unless it is link-local.
            const char *second = std::strstr(lf, "ip=");
            if (second && std::strncmp(second + 3, "169.254.", 8) != 0) {
                // The replaced first address is kept in otherIp so that applyUpgradeStatus() still
                // accepts answers sent from it.
                rec.otherIp = rec.ip;
                rec.ip = ipStringToU32(second + 3);
            } else if (second) {
                rec.otherIp = ipStringToU32(second + 3);
            }
        } else {
            traceLine("parseUdp", __LINE__);
        }
    } else {
        traceLine("parseUdp", __LINE__);
    }

    readLineValue(text, "board_model=", rec.board_model);
    readLineValue(text, "hostname=", rec.hostname);
    readLineValue(text, "firmware=", rec.firmware);

    if (variant == LinkParseVariant::Upgrader) {
        const QByteArray host(rec.hostname);
        // The record is already filled at this point, so it must be zeroed again; otherwise a
        // repeated host would stay in the table as a second device.
        if (host.isEmpty() || table.seenHostnames.contains(host)) {
            std::memset(&rec, 0, sizeof(rec));
            return;
        }
        table.seenHostnames.append(host);
        qDebug() << "find dev append " << host;
    }
}

bool readUpgradeStatus(const QByteArray &datagram, UpgradeStatusAnswer *answer)
{
    static const QByteArray prefix("hostname=");
    static const QByteArray marker(" upgrade ");
    if (!datagram.startsWith(prefix))
        return false;
    const int markerAt = datagram.indexOf(marker);
    if (markerAt < 0)
        return false;
    // The marker begins with a blank and the prefix holds none, so a blank is found here at the
    // latest where the marker starts. In "hostname=amp1 upgrade install=1" both are at 13: the
    // host name is the 4 bytes from 9, and the word starts at 13 + 9 = 22.
    const int blank = datagram.indexOf(' ', prefix.size());
    answer->hostname = datagram.mid(prefix.size(), blank - prefix.size());
    answer->word = datagram.mid(markerAt + marker.size()).left(kFieldMax);
    return true;
}

int applyUpgradeStatus(LinkDevTable &table, const UpgradeStatusAnswer &answer, uint32_t sender,
                       const LinkNetwork &adapter)
{
    int changed = 0;
    for (LinkDevRecord &rec : table.recs) {
        if (!rec.selected || rec.hostname[0] == '\0' || answer.hostname != rec.hostname)
            continue;
        // A sender of 0 matches nothing. This test comes first because otherIp is 0 for a device
        // with one address and would otherwise equal it.
        if (sender == 0 || (sender != rec.ip && sender != rec.otherIp && !adapter.contains(sender)))
            continue;
        // The length is limited here again because the answer may have been filled by something
        // other than readUpgradeStatus(), and status holds 63 characters plus the terminator.
        const int n = qMin(answer.word.size(), kFieldMax);
        std::memcpy(rec.status, answer.word.constData(), static_cast<size_t>(n));
        rec.status[n] = '\0';
        ++changed;
    }
    return changed;
}

bool isUpgradeInProgress(const char *status)
{
    return std::strstr(status, kStatusStart) || std::strstr(status, kStatusTransportOk);
}

// "transport=1" is not final, since the install result still follows it.
bool isFinalUpgradeWord(const QByteArray &word)
{
    return word == kStatusTransportFailed || word == kStatusInstallFailed || word == kStatusInstallOk;
}

} // namespace LinkProto

void LinkDevTable::clear()
{
    // Zeroing by memset works only while LinkDevRecord consists of plain integers and char arrays;
    // a QString member would break it. The list below must be emptied too, or the upgrade tool
    // would drop every host it found in the previous discovery as a repeat.
    std::memset(recs, 0, sizeof(recs));
    seenHostnames.clear();
}

bool LinkDevTable::isInUse(int index, LinkParseVariant variant) const
{
    // The index is not checked, so callers must keep it between 0 and kLinkDevTableSize - 1.
    const LinkDevRecord &rec = recs[index];
    if (rec.ip == 0 || rec.board_model[0] == '\0')
        return false;
    return variant == LinkParseVariant::Controller || rec.hostname[0] != '\0';
}

int LinkDevTable::usedCount(LinkParseVariant variant) const
{
    // Counting stops at the first free record. That gives the total because parseUdp() fills from
    // the bottom; code that frees a record in the middle would hide those after it.
    int n = 0;
    while (n < kLinkDevTableSize && isInUse(n, variant))
        ++n;
    return n;
}
