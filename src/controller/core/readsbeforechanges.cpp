#include "readsbeforechanges.h"

#include <algorithm>

namespace {

enum ToldValue { ToldGain = 0, ToldMute = 1, ToldInverse = 2 };

struct Told
{
    int value;
    bool change;
};

const QHash<QString, Told> &toldKinds()
{
    static const QHash<QString, Told> table = [] {
        QHash<QString, Told> t;
        const char *names[3] = {"GainDb", "Mute", "Inverse"};
        for (int v = ToldGain; v <= ToldInverse; ++v) {
            const QString name = QLatin1String(names[v]);
            t.insert(QStringLiteral("set") + name, Told{v, true});
            t.insert(QStringLiteral("get") + name, Told{v, false});
            t.insert(QStringLiteral("get") + name + QStringLiteral("BatchIn"), Told{v, false});
            t.insert(QStringLiteral("get") + name + QStringLiteral("BatchOut"), Told{v, false});
        }
        return t;
    }();
    return table;
}

} // namespace

bool ReadsBeforeChanges::isTold(const QString &ops)
{
    return toldKinds().contains(ops);
}

bool ReadsBeforeChanges::isToldRead(const QString &ops)
{
    const auto told = toldKinds().constFind(ops);
    return told != toldKinds().constEnd() && !told->change;
}

void ReadsBeforeChanges::sent(const QString &ops, const QByteArray &datagram, uint16_t port, quint64 seq)
{
    const auto told = toldKinds().constFind(ops);
    if (told == toldKinds().constEnd())
        return;
    if (told->change) {
        // Only a read already on its way can be answered with the value from before.
        const bool readInFlight = std::any_of(m_reads.cbegin(), m_reads.cend(), [&](const ReadKind &r) {
            return !r.inFlight.isEmpty() && r.value == told->value;
        });
        Value *v = nullptr;
        const auto it = m_values.find(told->value);
        if (it != m_values.end())
            v = &*it;
        else if (readInFlight)
            v = &*m_values.insert(told->value, Value());
        if (!v)
            return;
        v->changedAt = seq;
        v->unanswered = std::min(v->unanswered + 1, kMaxInFlight * 64);
        return;
    }
    ReadKind &r = m_reads[ops];
    r.value = told->value;
    if (r.inFlight.size() >= kMaxInFlight)
        r.inFlight.removeFirst();
    r.inFlight.append(seq);
    if (r.text != datagram)
        r.text = QByteArray(datagram.constData(), datagram.size()); // a copy: the caller's bytes go
    r.port = port;
}

bool ReadsBeforeChanges::answered(const QString &ops, uint32_t ip, QList<Read> &again)
{
    const auto told = toldKinds().constFind(ops);
    if (told == toldKinds().constEnd())
        return true;
    if (told->change) {
        const auto v = m_values.find(told->value);
        if (v == m_values.end())
            return true;
        v->unanswered = std::max(0, v->unanswered - 1);
        if (v->unanswered == 0)
            readAgainNow(told->value, ip, again);
        prune(told->value);
        return true;
    }
    const auto r = m_reads.find(ops);
    if (r == m_reads.end())
        return true;
    // A read no longer remembered counts as the oldest.
    const quint64 readAt = r->inFlight.isEmpty() ? 0 : r->inFlight.takeFirst();
    const auto v = m_values.constFind(told->value);
    const bool believed = v == m_values.constEnd() || v->changedAt < readAt;
    if (!believed) {
        r->readAgain = true;
        if (v->unanswered == 0)
            readAgainNow(told->value, ip, again);
    }
    prune(told->value);
    return believed;
}

void ReadsBeforeChanges::readAgainNow(int value, uint32_t ip, QList<Read> &again)
{
    for (auto it = m_reads.begin(); it != m_reads.end(); ++it) {
        if (it->readAgain && it->value == value) {
            it->readAgain = false;
            again.append(Read{it->text, ip, it->port});
        }
    }
}

// A value's changes matter while a read that left before the newest is unanswered, or it is
// unanswered itself; a read kind while it is in flight or to be read again.
void ReadsBeforeChanges::prune(int value)
{
    const auto v = m_values.find(value);
    if (v != m_values.end() && v->unanswered == 0) {
        const bool olderRead = std::any_of(m_reads.cbegin(), m_reads.cend(), [&](const ReadKind &r) {
            return !r.inFlight.isEmpty() && r.inFlight.first() <= v->changedAt && r.value == value;
        });
        if (!olderRead)
            m_values.erase(v);
    }
    for (auto it = m_reads.begin(); it != m_reads.end();)
        it = it->inFlight.isEmpty() && !it->readAgain ? m_reads.erase(it) : std::next(it);
}

bool ReadsBeforeChanges::isEmpty() const
{
    return m_reads.isEmpty() && m_values.isEmpty();
}
