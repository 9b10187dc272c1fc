#pragma once

#include "core/namepageaccount.h"

#include <QByteArray>
#include <QHash>
#include <QList>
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
class ReadsBeforeChanges
{
public:
    using Read = NamePageAccount::Read;
    static constexpr int kMaxInFlight = 16;

    // Whether ops is a read or a change told here.
    static bool isTold(const QString &ops);
    static bool isToldRead(const QString &ops);

    void sent(const QString &ops, const QByteArray &datagram, uint16_t port, quint64 seq);
    // An answer of ops from ip came: whether it is believed; reads to send again now are added.
    bool answered(const QString &ops, uint32_t ip, QList<Read> &again);
    bool isEmpty() const;

private:
    struct ReadKind
    {
        QVector<quint64> inFlight; // when each read still unanswered left, oldest first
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
    void readAgainNow(int value, uint32_t ip, QList<Read> &again);
    void prune(int value);

    QHash<QString, ReadKind> m_reads; // by the read's "ops"
    QHash<int, Value> m_values;
};
