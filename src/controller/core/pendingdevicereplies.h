#pragma once

#include "core/deviceasks.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>

// Setter requests of the whole program still waiting for their answer, by device address and
// kind. The reply dispatcher writes the device record from some setter replies ("setDevName",
// "setPassword", channel names, sample width) or ends a stream ("clrMcastTx"); anyone on the
// network can send "succ", so such a reply changes the record only while a request of ours of
// its kind to that device waits. A kind is the "ops" with its "uiTag" and what the request is
// about (the channel "id", the stream group, the password dialog or the program's own probe);
// the newest request of a kind is the one waited for, with no time limit. The lock words read
// ("getLock") are waited for the same way, and a change of ours ends the wait for an earlier
// reading of the same thing (a "setLock" for the lock word, the dialog's "setPassword" for the
// program's password probe): its answer is older than the change. The waits of a device
// end when it goes, and their number is bounded per device. A view of the devices' accounts
// (DeviceAsks, each with its own NewestRequests): written from whichever thread sends, read from
// the receive thread.
class PendingDeviceReplies
{
public:
    // A request of the kind of ops went to the device at ip (host order), about nothing in
    // particular: its answer, whatever it is about, is taken.
    static void expect(uint32_t ip, const QString &ops);
    // A request went to the device at ip: noted when its kind is one waited for here.
    static void noteRequest(uint32_t ip, const QJsonObject &request);
    // Whether reply from ip answers our newest request of its kind: the value it gives (the
    // reply's own "name", "new" or "sampleByteNum", or the request's when the reply carries
    // none); it ends that wait. Nothing for a reply to no request of ours or to an older one.
    // placed (when given) tells whether the answer may be an older request's, or the newest
    // came after older ones (NewestRequests::Placed).
    static std::optional<QString> take(uint32_t ip, const QJsonObject &reply,
                                       NewestRequests::Placed *placed = nullptr);
    // After a "setDevName" answer that take() could not place (it may answer a rename too old to
    // be remembered): whether the device's name should be read now, once per newest rename.
    static bool nameReadWanted(uint32_t ip);
    // The same for a channel rename answer (its "ops", "uiTag" and "id"): whether the channel's
    // name should be read now.
    static bool channelNameReadWanted(uint32_t ip, const QJsonObject &reply);
    // Our newest rename of the device at ip was refused after older ones may have been taken: its
    // name is to be read back, and takeNameReading() gives that reading once.
    static void readNameAfterRefusal(uint32_t ip);
    // An "iAmTambrel" answer from the device at ip while our read of its name is outstanding: the
    // name it holds now. The newest rename still waits for its own answer. Nothing otherwise.
    static std::optional<QString> takeNameReading(uint32_t ip, const QJsonObject &answer);
    // The reply names of the requests waited for here: a datagram of another name is not noted.
    static bool isWaitedFor(const QString &ops);
    // The reply field that carries the value taken by a reply of ops, or null.
    static const char *valueField(const QString &ops);
    // Notes a datagram when it is a request of the names above (the send path notes through
    // DeviceAsks::noteSent, which reads it with noteOf).
    static void noteSent(const QByteArray &datagram, uint32_t ip);
    // Whether a request of ops may be noted (a kind waited for, a route, a change that makes a
    // reading stale): no other datagram needs parsing.
    static bool mayNote(const QString &ops);
    // What noting the request means for its device's account (empty: nothing).
    static DeviceRequestNote noteOf(const QJsonObject &request);
    static DeviceRequestNote noteOf(const QByteArray &datagram);
    // A route answer ("setUcastRx", "setMcastRx") from ip: whether one of ours to that device is
    // still unanswered (it is then answered). Routes go out in batches, so each is counted rather
    // than only the newest kept.
    static bool takeRouteAnswer(uint32_t ip, const QString &ops);
    // The device at ip went: nothing of it is waited for any more (its whole account ends).
    static void forgetDevice(uint32_t ip);
    // No request of any device is waited for any more (the answers owed stay).
    static void clear();
};
