#pragma once

#include "core/namepageaccount.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

#include <cstdint>

// One device's reads whose answers carry no request id, against the changes of the same value
// (the DSP faders' gain, mute and phase reads, plain and windowed, against their setters). Kept in
// its account (DeviceAsks, under its lock).
//
// A device answers in order, so an answer is its kind's oldest read in flight. When a change of the
// value it reads was sent after that read left, the answer may tell the value from before the
// change (even after the change's own answer): it is not believed, and the read is sent again once
// no change of the value is unanswered. A read that left after the newest change is believed.
//
// The network may deliver an answer twice: a copy of an earlier answer then passes for a newer
// read's. So an answer that reads the same as one heard before a change (or one not believed)
// cannot be told from such a copy: it is not believed either and the read goes again. Each such
// answer is doubted a bounded number of times, so a device that really holds that value is shown it.
//
// Copies also take the places of reads still on their way, so a read from before a change can pass
// for a newer one. So an answer that tells a channel we changed other than the value that change
// set is doubted as well: such answers before the change's answer, and the first two after it (a
// late answer and its copy), are not believed.
class ReadsBeforeChanges
{
public:
    using Read = NamePageAccount::Read;
    static constexpr int kMaxInFlight = 16;
    // Answers remembered per read kind; copies of one doubted at most (one per read not believed).
    static constexpr int kMaxHeard = 8;
    static constexpr int kMaxDoubts = kMaxInFlight;

    // Whether ops is a read or a change told here.
    static bool isTold(const QString &ops);
    static bool isToldRead(const QString &ops);

    void sent(const QString &ops, const QByteArray &datagram, uint16_t port, quint64 seq);
    // An answer of ops from ip came (its bytes): whether it is believed; reads to send again now
    // are added.
    bool answered(const QString &ops, const QByteArray &answer, uint32_t ip, QList<Read> &again);
    bool isEmpty() const;

private:
    // An answer heard, by its bytes' digest.
    struct Heard
    {
        quint64 digest = 0;
        int size = 0;
        int doubts = 0; // copies still to come that are not believed
    };
    struct ReadKind
    {
        QVector<quint64> inFlight; // when each read still unanswered left, oldest first
        QVector<Heard> heard;      // oldest first
        QByteArray text;
        int value = 0;
        uint16_t port = 0;
        bool readAgain = false;
    };
    struct Value
    {
        quint64 changedAt = 0; // the newest change sent
        int unanswered = 0;
    };
    // A channel's value as our newest change of it set it, by side and flat index.
    struct Set
    {
        QString val;
        int doubts = 0; // answers telling another value still not believed once it is answered
        int early = 0;  // the same while it is unanswered
        bool answered = false;
    };
    using SetKey = QPair<int, int>;
    static constexpr int kMaxSets = 1024;
    static constexpr int kSetDoubts = 2;
    static Heard *findHeard(ReadKind &r, quint64 digest, int size);
    static void noteHeard(ReadKind &r, quint64 digest, int size, int addDoubts);
    void readAgainNow(int value, uint32_t ip, QList<Read> &again);
    void noteSet(int value, const QByteArray &change);
    void changeAnswered(int value, const QByteArray &answer);
    bool tellsAnotherSet(int value, const ReadKind &r, const QString &ops, const QByteArray &answer);
    void prune(int value);

    // By the read's "ops"; a kind stays once read (a dozen at most), for the answers it heard.
    QHash<QString, ReadKind> m_reads;
    QHash<int, Value> m_values;
    QHash<int, QHash<SetKey, Set>> m_sets; // by value
};
