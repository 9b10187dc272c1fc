#pragma once

#include <QHash>
#include <QMutex>
#include <QPair>
#include <QQueue>
#include <QString>
#include <QVector>

#include <cstdint>

// Where each device is: the address it holds, the one every request to it asks for as it leaves,
// and whether that address is in question. The device library writes it on the receive thread as
// announcements come (its clock, in ms, wrapping); sends read it from any thread.
//
// The address of a datagram is its sender's: an address that announces another id than its
// holder's is no longer the holder's, at once. A device heard at a second address while its own
// still announced is in question: nothing is sent to it until that is settled. It moves there
// when its own address falls silent for a little more than two of its announcement periods, or
// when another device announces from its own address. Heard at both, it is in dispute: requests
// keep going to its own address and never to the other host's; while its own address is silent
// (it restarts) they wait for it, and the other host takes its record only once the device has
// been silent a long while. Heard there again, it takes its address back. Heard at both for a
// few seconds only before its own fell silent, it moved (firmware that keeps its old address a
// moment). In question at a new address, a third address naming it is another host: the
// address it was already heard at wins over one heard later.
//
// What is known of a device outlives its record in the library (our restart, IP change or
// factory reset drops it there): the address it held, its period, the address it was asked to
// take and the other host of a dispute. Back where it was, or where it was asked to go, it is
// itself; back at a new address while the other host still announces its id, neither can be told
// for the device and nothing goes to either. Our changes that can move it are marked (restarting()).
// As the program starts, the host heard first is not the device by being first, unless it has
// answered us: two hosts heard then cannot be told apart either, until one stops or the user
// chooses (choose()).
class DeviceAccounts
{
public:
    // Unclear: heard at a new address while another host announces its id; nothing is sent.
    enum class State { Heard, Questioned, Disputed, Unclear };

    // Another device's address changed by an announcement: to is 0 when it holds none now.
    struct Change
    {
        QString devId;
        uint32_t from = 0;
        uint32_t to = 0;
    };

    struct Verdict
    {
        // devId holds the address now and did not before (a new device, a move, a return).
        bool taken = false;
        // devId was heard at the address it holds.
        bool atOwn = false;
        // Its state changed (a question or a dispute began or ended): its windows look again.
        bool stateChanged = false;
        // The address devId held before a move, 0 when it held none.
        uint32_t left = 0;
        // Back where it was before the fixed address we asked it to take: that address (it
        // was not kept).
        uint32_t notTaken = 0;
        QVector<Change> others;
    };

    // devId announced from ip at nowMs.
    static Verdict heard(const QString &devId, uint32_t ip, int32_t nowMs);
    // We asked devId to take ip: heard there, it has moved, whether or not its old address
    // still announces for a while.
    static void expectMove(const QString &devId, uint32_t ip);
    // The user restarted devId, changed its IP settings or reset it, and it said yes: it may go
    // silent and come back where it was, where it was asked to go, or at a new address. Until then
    // (however long it keeps announcing first) another host heard while it still announces, or
    // elsewhere than where it was asked to go, is not it: requests wait for the device. Heard at
    // a new address after its own fell silent, with nobody else naming it, it is itself; named
    // from two new addresses, neither can be told.
    static void restarting(const QString &devId);
    // The user changed devId's IP settings and it said yes: marked as a restart is, but it may
    // also take its new address without one, at once. Heard at a new address with nobody else
    // naming it, it is itself once its old one has missed an announcement, whether or not it
    // fell silent first; heard at its old address again after that, two hosts name it.
    static void readdressed(const QString &devId);
    // We asked devId to take an address and it refused: it is expected nowhere.
    static void moveRefused(const QString &devId);
    // devId answered a request of ours from ip: while it holds ip, it is the one the program knows.
    static void answered(const QString &devId, uint32_t ip);
    // The user says which of the two hosts that leave devId unclear is the device: from its next
    // announcement there, requests go to ip and the other host is in dispute with it. False when
    // devId is not unclear or ip is neither of the two. In dispute after such a choice, the user
    // may choose the other host instead while both announce.
    static bool choose(const QString &devId, uint32_t ip);
    // In dispute since the user chose which host is devId (and may choose again).
    static bool chosenByUser(const QString &devId);
    // The device left the library (aged out, evicted, or dropped at our restart or IP change):
    // its address goes; what is known of it is kept for its return (a bounded number of them).
    static void forget(const QString &devId);
    static void clear();
    // As if devId had last been heard at its address ms earlier (a switched-off device, in tests).
    static void backdate(const QString &devId, int32_t ms);
    // As if devId had announced from its address every periodMs for a while (a device that was
    // there before another host names it, in tests).
    static void establish(const QString &devId, int32_t periodMs);

    // Where a request to devId goes now: its address, or 0 when it has none or it is in question.
    static uint32_t sendAddress(const QString &devId);
    // As sendAddress, and false when no account of devId is kept (the library does not hold it).
    static bool lookUp(const QString &devId, uint32_t *sendTo);
    // The address it holds, in question or not; 0 when none.
    static uint32_t heldAddress(const QString &devId);
    static State state(const QString &devId);
    // In question or in dispute: the other address it is heard at; else 0.
    static uint32_t otherAddress(const QString &devId);
    // The device that holds ip, or an empty text.
    static QString holderOf(uint32_t ip);
    // Where devId's latest datagram came from, whether or not it holds that address; 0 when
    // no account of it is kept.
    static uint32_t lastHeardAt(const QString &devId);
    // In dispute (or unclear): how long it has been heard at its own address since the other
    // address first named it, on the accounts' clock (compare kMoveOverlapMs); else 0.
    static int32_t heardBesideOtherMs(const QString &devId);

    // How long a device's own address must be silent, after it was heard elsewhere, before it is
    // taken to have moved: two announcement periods and a half second for a lost announcement or
    // jitter, between 1.5 s and 8 s; 8 s while its period is not known, or in dispute.
    static int32_t moveAfterMs(int32_t periodMs, bool disputed);
    // In dispute, how long its own address may be silent before its requests wait for it: two
    // periods and a half second, however long the period (8 s while it is not known).
    static int32_t silentAfterMs(int32_t periodMs);
    // After an address change of ours, how long its old address may be silent before a new
    // address heard is taken for it: one period and a half second (a lost announcement is
    // not waited for), between 1.5 s and 8 s; 8 s while its period is not known.
    static int32_t followAfterMs(int32_t periodMs);
    // Heard at a new address and at its own for no longer than this before its own fell silent,
    // it moved there (firmware that keeps its old address a moment), not another host naming it.
    static constexpr int32_t kMoveOverlapMs = 8000;
    // How many devices that left the library are remembered at most.
    static constexpr int kMaxRemembered = 512;

private:
    struct Account
    {
        uint32_t ip = 0;
        int32_t heardMs = 0; // last heard at ip
        uint32_t lastFrom = 0; // where its latest datagram came from, held there or not
        int32_t periodMs = 0; // between its last two announcements at ip; 0 unknown
        State state = State::Heard;
        uint32_t other = 0;
        int32_t otherHeardMs = 0;
        // The last other address it was heard at, and since when (kept while it is restored).
        uint32_t otherSinceAt = 0;
        int32_t otherSinceMs = 0;
        // The address it held before another host's announcements took its record: heard there
        // again, it takes it back.
        uint32_t before = 0;
        uint32_t expected = 0; // the address we asked it to take
        uint32_t askedFrom = 0; // the address it held when we asked
        // In dispute, its own address fell silent: requests wait for it.
        bool ownSilent = false;
        // A change of ours that can move it is under way (see restarting()): markedAt is the
        // address it held then, markedHeardMs when it was last heard there.
        bool restarting = false;
        bool readdressed = false; // the change was one of its IP settings
        uint32_t markedAt = 0;
        uint32_t markedFrom = 0; // the address it held when the change was made
        int32_t markedHeardMs = 0;
        int32_t beforeLeftMs = 0; // when it left before: long gone from there, it is no longer its
        // Since when it is heard at sinceAt: as the program starts, a second host heard within a
        // period of that may have announced all along.
        uint32_t sinceAt = 0;
        int32_t sinceMs = 0;
        // Unclear with nothing to tell the two hosts apart: the one heard alone a while is it.
        bool undecided = false;
        // Unclear, the address the user chose for it: taken at its next announcement there.
        uint32_t chosen = 0;
        // In dispute since the user chose (see chosenByUser()).
        bool userChose = false;
        // The other host of its last dispute, and when it was last heard there: heard there
        // again it is that host again, never where the device went.
        uint32_t formerOther = 0;
        int32_t formerOtherMs = 0;
        // The address it answered a request of ours from (see answered()).
        uint32_t answeredAt = 0;
        // The library no longer holds it: what is known of it waits for its return.
        bool remembered = false;
        quint64 rememberedAs = 0;

        bool sendable() const
        {
            return !remembered && !ownSilent && state != State::Questioned && state != State::Unclear;
        }
    };

    static DeviceAccounts &self();
    void takeAddress(const QString &devId, Account &a, uint32_t ip, int32_t nowMs, Verdict *v);
    void release(uint32_t ip, const QString &newcomer, int32_t nowMs, Verdict *v);
    void setOther(const QString &devId, Account &a, uint32_t ip);
    void holdingNone(const QString &devId, Account &a, uint32_t ip, int32_t nowMs, Verdict *v);
    void remember(const QString &devId, Account &a);
    void hear(const QString &devId, Account &a, uint32_t ip, int32_t nowMs, Verdict *v);
    bool hearMarked(const QString &devId, Account &a, uint32_t ip, int32_t nowMs, Verdict *v);
    static bool wasOtherHost(const Account &a, uint32_t ip, int32_t nowMs);
    static bool thirdHost(Account &a, uint32_t ip, int32_t nowMs);
    static void endMark(Account &a);

    mutable QMutex m_mutex;
    QHash<QString, Account> m_accounts;
    QHash<uint32_t, QString> m_holders;
    // Who is heard at an address besides its own: settled when another id announces from there.
    QMultiHash<uint32_t, QString> m_questioners;
    // Those remembered, oldest first (an entry no longer remembered as such is skipped).
    QQueue<QPair<QString, quint64>> m_remembered;
    quint64 m_rememberedCount = 0;
    int32_t m_nowMs = 0; // the time of the last announcement heard
    bool m_heardAny = false;
    int32_t m_firstHeardMs = 0; // when the program heard its first announcement
};
