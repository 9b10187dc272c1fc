#pragma once

#include "core/namepageaccount.h"
#include "core/newestrequests.h"
#include "core/readsbeforechanges.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

#include <cstdint>
#include <optional>

// What the send path notes of a request for the newest-request waits (made by
// PendingDeviceReplies, which knows the kinds): a route answer owed, or the newest request of a
// kind, after the wait for a reading it makes stale ends. All empty: nothing.
struct DeviceRequestNote
{
    QString routeOps;
    QString staleKind;
    QString kind;
    std::optional<QString> value;
    bool isEmpty() const { return routeOps.isEmpty() && staleKind.isEmpty() && kind.isEmpty(); }
};

// What the program asked of each device, one account per address (host order) beside the
// device's address account: the answers the address owes, by "ops" and "uiTag" (AskedReplies),
// and the newest setter request of each kind with its replaced values, repeats and name readings,
// and the route answers owed (PendingDeviceReplies, which decides what is waited for). The send
// path writes every datagram here once (noteSent); a reply from an address is matched against
// that address's account only. Every bound is the device's own: one device asking much or losing
// answers never pushes out what another still owes. Past the bound on addresses, those that owe
// nothing give way first, the ones asked longest ago first. A device that goes or moves ends its
// account with one call (forgetAddress), its channel name page reads with it (NamePageAccount),
// and the reads answered with no id that a change may have made stale (ReadsBeforeChanges).
// The "setIp" waits are kept here too, by device id: the device answers from its new address, and
// the old address's account ends when it moves.
// One lock; written from whichever thread sends, read from the receive thread.
class DeviceAsks
{
public:
    // Per address: answers owed of one kind, kinds owed, newest-request waits, replaced values.
    static constexpr int kMaxOwedPerKind = 65536;
    // Answers past the requests, one more per request: a few, or as many as were owed at once.
    static constexpr int kRepeatsPerKind = 4;
    static constexpr int kMaxKindsPerAddress = 512;
    static constexpr int kMaxWaitsPerAddress = 4096;
    static constexpr int kMaxReplacedPerAddress = 4096;
    // Devices, their companion boards and serial bridges: well past the 1,024 devices served.
    static constexpr int kMaxAddresses = 4096;

    // The "ops" and "uiTag" of the answer a datagram asks for.
    struct Answer
    {
        QString ops;
        QString uiTag;
    };
    static Answer answerOf(const QByteArray &datagram, uint16_t port);

    // The send path, for each datagram before it leaves (the answer may come first): its answer
    // is owed, and a request of a kind waited for is noted. Gives the answer, for unnoteOwed when
    // the datagram did not leave after all.
    // nowMs (steady clock, as the receive thread's tick): when a page read left; -1: now.
    static Answer noteSent(const QByteArray &datagram, uint32_t ip, uint16_t port, int64_t nowMs = -1);

    // Answers owed (AskedReplies).
    static void noteOwed(uint32_t ip, const Answer &answer);
    static void unnoteOwed(uint32_t ip, const Answer &answer);
    static bool takeOwed(uint32_t ip, const QString &ops, const QString &uiTag);

    // Newest-request waits and route answers (PendingDeviceReplies), by kind within the address:
    // each is NewestRequests' call of that name on the address's own waits.
    static void noteRequest(uint32_t ip, const DeviceRequestNote &note);
    // The wait of kind, else (when given) of fallbackKind.
    static std::optional<QString> take(uint32_t ip, const QString &kind,
                                       const std::optional<QString> &replyValue,
                                       const QString &fallbackKind = QString(),
                                       NewestRequests::Placed *placed = nullptr);
    static bool readWanted(uint32_t ip, const QString &kind);
    static void readAfterAnswer(uint32_t ip, const QString &kind);
    static std::optional<QString> takeReading(uint32_t ip, const QString &kind, const QString &deviceValue);
    static bool takeRoute(uint32_t ip, const QString &ops);

    // Channel-name pages (NamePageAccount), by list (the chain's order: Rx, Tx, PhyTx, PhyRx).
    // The reads to send again now, of every address.
    static QList<NamePageAccount::Read> namePagesDue(int64_t nowMs);
    // The page of list from idStart was answered, holding channels: those not to be shown.
    static QVector<int> namePageAnswered(uint32_t ip, int list, int idStart, const QVector<int> &channels);
    // A rename of channel of list was answered: whether its page is to be read again.
    static bool channelRenameAnswered(uint32_t ip, int list, int channel, bool succeeded);

    // An answer of a read or change told by ReadsBeforeChanges came from ip: whether it is
    // believed; the reads to send again now are added to again.
    static bool believeAnswer(uint32_t ip, const QString &ops, const QByteArray &answer,
                              QList<ReadsBeforeChanges::Read> &again);

    // "setIp" requests waiting for their reply, by device id, each for its window; not ended by
    // the address's account ending. Past the bound, the one whose window ends first gives way.
    static constexpr int kSetIpWindowMs = 5000;
    static constexpr int kMaxSetIpWaits = kMaxAddresses;
    static void expectSetIp(const QString &devId, int windowMs = kSetIpWindowMs);
    // Whether a reply naming devId is to be taken; a "succ" ends the wait for that device.
    static bool takeSetIp(const QString &devId, bool succeeded);
    static int setIpWaitCount();

    // The device at ip went or moved: nothing is owed at ip any more.
    static void forgetAddress(uint32_t ip);
    // The device at oldIp moved to newIp: as forgetAddress(oldIp), but its channel-name pages
    // still waited for follow it, asked again at newIp.
    static void moveAddress(uint32_t oldIp, uint32_t newIp);
    enum Part { Owed = 1, Waits = 2, NamePages = 4, SetIp = 8, Everything = Owed | Waits | NamePages | SetIp };
    static void clear(Part part = Everything);
    // Addresses with an account.
    static int addressCount();
};
