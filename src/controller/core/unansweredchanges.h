#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>

// The user's changes that left for their device and wait for its answer. Each one is either
// answered, or due to be told as not answered: once nothing at all (no answer, no announcement)
// has come from its device's address for kSilentMs since it left, whenever the device fell silent
// (before the change, just after it), or once its answer is still missing kLostMs after it left
// although the device is heard (the change was lost on the way). Due once; an answer that comes
// later is still the device's and its page takes it: the changes told are kept a while
// (kKeepToldMs, bounded) so that such an answer is known as late. Reads and the program's own
// requests are not noted. Bounded per address and in total (the oldest give way, told as due). One lock;
// written from whichever thread sends, read from the receive thread and the GUI thread.
class UnansweredChanges
{
public:
    static constexpr int64_t kSilentMs = 5000;
    static constexpr int64_t kLostMs = 30000;
    static constexpr int kMaxPerAddress = 256;
    static constexpr int kMaxTotal = 4096;
    static constexpr int64_t kKeepToldMs = 600000;
    static constexpr int kMaxTold = 256;

    struct Change
    {
        QString devId;
        QString ops;   // the answer's "ops"
        QString uiTag; // the answer's "uiTag"
        QPointer<QObject> page; // where it was made; told there
        uint32_t ip = 0;
        int64_t sentMs = 0;
    };

    // A datagram of the user's left for ip (the send path, after it left or waits to): noted when
    // it is a change made on a page for a device, answered by ops (true then).
    static bool noteSent(const QByteArray &datagram, uint32_t ip, const QString &ops, const QString &uiTag,
                         int64_t nowMs = -1);
    // As noteSent, for a change already known to be one (tests, and the send path above).
    static void expect(const Change &change);
    // A datagram came from ip (a reply or an announcement).
    static void heard(uint32_t ip, int64_t nowMs = -1);
    // An answer of ops and uiTag came from ip: the oldest change waiting for it ends. With none
    // waiting, the oldest one told as not answered takes it: true, and *late is that change.
    static bool answered(uint32_t ip, const QString &ops, const QString &uiTag, Change *late = nullptr,
                         int64_t nowMs = -1);
    // The newest change noted for ip and that answer did not leave after all.
    static void unnote(uint32_t ip, const QString &ops, const QString &uiTag);
    // The page was told already that devId did not take its changes (not sent): they end.
    static void withdraw(const QString &devId, const QObject *page);
    // The changes due to be told now; they end here. earliestMs (when given): when the next one
    // can be due, or -1 when none waits.
    static QList<Change> takeDue(int64_t nowMs = -1, int64_t *earliestMs = nullptr);
    static int count();
    // How long a change waits for its answer while its device is heard (kLostMs; tests shorten it).
    static int64_t lostMs();
    static void setLostMs(int64_t ms);
    static void clear();
    static int64_t nowMs();
};
