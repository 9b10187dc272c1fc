#pragma once

#include "routing/core/streamtables.h"

#include <QJsonObject>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <functional>

// The checks and the request of a new multicast transmit stream on the stream page.

// What the creation form holds when the create button is pressed.
struct McastCreateForm
{
    QString name;        // as typed
    QList<int> channels; // chosen transmit channels, 0-based, in channel order
    bool automatic = true;
    QStringList octets; // the four group address boxes
    QString port;
    QString offsetMs; // RTP timestamp offset in milliseconds (online)
};

enum class McastCheck {
    Ok,
    EmptyName,
    NoChannel,
    TooManyChannels,
    BadGroup,
    BadPort,
    PortOutOfRange,
    EmptyOctet,
    EmptyPort,
    BadOffset,
    DuplicateName,
    AddressInUse,
    ChannelLimit,
    StreamLimit,
    NoFreeAddress,
};

struct McastCreateResult
{
    McastCheck check = McastCheck::Ok;
    QString groupIp; // dotted
    QString port;    // the typed number as plain decimal text (as typed when it is no number)
    quint32 offsetMs = 0;
};

// What the offline checks need of the project and its device.
struct OfflineMcastContext
{
    QStringList ownNames; // names of the device's own streams
    int sampleByteNum = 3;
    int pFrameNum = 12;
    std::function<bool(const QString &)> ipUsed; // any stream of the project has this address
};

// Automatic group addresses "a.b.x.y" with x and y in 2..253. Each page keeps its own generator,
// seeded from the system's entropy, so streams created in the same second still differ.
class McastGroupGenerator
{
public:
    McastGroupGenerator();
    explicit McastGroupGenerator(quint32 seed); // a repeatable sequence, for tests

    // The first drawn address that used() does not know; empty when every draw of a long run was
    // taken.
    QString next(const QString &first, const QString &second,
                 const std::function<bool(const QString &)> &used);

private:
    QRandomGenerator m_generator;
};

namespace McastStreamRules {

constexpr int kMaxChannels = 8;
constexpr int kMinPort = 1024;
constexpr int kMaxPort = 65534;
constexpr int kMaxOfflineStreams = 4;

// Name and channels, the same online and offline.
McastCheck checkCommon(const McastCreateForm &form);
// The group prefix: first octet 224..239; with custom set, also the other three at most 255.
McastCheck checkGroup(const QStringList &octets, bool custom);
// A decimal integer of a box; false for text that is not one.
bool readNumber(const QString &text, qint64 *value);
// A destination port the device takes: a number in kMinPort..kMaxPort.
bool isDevicePort(const QString &text);

McastCreateResult checkOnline(const McastCreateForm &form, McastGroupGenerator &generator,
                              const std::function<bool(const QString &)> &groupUsed);
McastCreateResult checkOffline(const McastCreateForm &form, McastGroupGenerator &generator,
                               const OfflineMcastContext &context);

// Channels that fit into one packet of an offline device.
int offlineChannelLimit(int sampleByteNum, int pFrameNum);

// The page's "setMcastTx" request, with "devId".
QJsonObject setMcastTxRequest(const QString &devId, const QString &name, const QList<int> &channels,
                              int sampleRate, quint32 offsetMs, int sampleByteNum, quint32 srcIp,
                              const QString &groupIp, const QString &port);
// The stream a "setMcastTx" request asks for, in the fields a table entry lists.
StreamTables::McastTxEntry requestedEntry(const QJsonObject &request);
// The page's "clrMcastTx" request; dstIp as the decimal text of the group.
QJsonObject clrMcastTxRequest(const QString &devId, const QString &name, quint32 dstIp);

// The user text of a failed check (empty for Ok).
QString message(McastCheck check);

QString dotted(quint32 ip);
// "a.b.c.d" as a number; false for anything else.
bool parseDotted(const QString &text, quint32 *ip);

} // namespace McastStreamRules
