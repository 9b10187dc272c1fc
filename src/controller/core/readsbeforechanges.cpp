#include "readsbeforechanges.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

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

// Two seeds make a 64-bit digest: answers that differ are not taken for copies of each other.
quint64 digestOf(const QByteArray &bytes)
{
    return (quint64(qHash(bytes, 0x9e3779b9U)) << 32) | qHash(bytes, 0x85ebca6bU);
}

QJsonObject objectOf(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

// A change's channel: its side (0 inputs, 1 outputs), flat index and value; false when it names none.
bool changedChannel(const QJsonObject &o, int *side, int *index, QString *val)
{
    const QJsonArray out = o.value(QLatin1String("outArr")).toArray();
    const QJsonArray in = o.value(QLatin1String("inArr")).toArray();
    *side = out.isEmpty() ? 0 : 1;
    const QJsonObject first = (out.isEmpty() ? in : out).at(0).toObject();
    bool ok = false;
    *index = first.value(QLatin1String("index")).toString().toInt(&ok);
    *val = first.value(QLatin1String("val")).toString();
    return ok && first.contains(QLatin1String("val"));
}

bool sameValue(int value, const QString &a, const QString &b)
{
    if (value == ToldGain) {
        bool okA = false;
        bool okB = false;
        const double da = a.toDouble(&okA);
        const double db = b.toDouble(&okB);
        return okA && okB ? std::abs(da - db) < 0.005 : a == b;
    }
    return (a.toInt() != 0) == (b.toInt() != 0);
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
        // Any answer heard so far may come again after the change, as a copy.
        for (ReadKind &r : m_reads) {
            if (r.value != told->value)
                continue;
            for (Heard &h : r.heard)
                h.doubts = std::max(h.doubts, 1);
        }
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
        noteSet(told->value, datagram);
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

bool ReadsBeforeChanges::answered(const QString &ops, const QByteArray &answer, uint32_t ip,
                                  QList<Read> &again)
{
    const auto told = toldKinds().constFind(ops);
    if (told == toldKinds().constEnd())
        return true;
    if (told->change) {
        changeAnswered(told->value, answer);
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
    const bool inOrder = v == m_values.constEnd() || v->changedAt < readAt;
    const quint64 digest = digestOf(answer);
    Heard *heard = findHeard(*r, digest, answer.size());
    bool believed = inOrder;
    if (!inOrder) {
        // Its copy may still come, after a newer read left.
        noteHeard(*r, digest, answer.size(), 1);
    } else if (heard && heard->doubts > 0) {
        // Reads the same as an answer that may come again: a copy or this read's, no telling.
        --heard->doubts;
        believed = false;
    } else {
        noteHeard(*r, digest, answer.size(), 0);
    }
    if (tellsAnotherSet(told->value, *r, ops, answer))
        believed = false;
    if (!believed) {
        r->readAgain = true;
        if (v == m_values.constEnd() || v->unanswered == 0)
            readAgainNow(told->value, ip, again);
    }
    prune(told->value);
    return believed;
}

ReadsBeforeChanges::Heard *ReadsBeforeChanges::findHeard(ReadKind &r, quint64 digest, int size)
{
    for (Heard &h : r.heard) {
        if (h.digest == digest && h.size == size)
            return &h;
    }
    return nullptr;
}

// The newest goes last; past the bound the oldest gives way.
void ReadsBeforeChanges::noteHeard(ReadKind &r, quint64 digest, int size, int addDoubts)
{
    Heard h;
    for (int i = 0; i < r.heard.size(); ++i) {
        if (r.heard.at(i).digest == digest && r.heard.at(i).size == size) {
            h = r.heard.takeAt(i);
            break;
        }
    }
    h.digest = digest;
    h.size = size;
    h.doubts = std::min(h.doubts + addDoubts, kMaxDoubts);
    if (r.heard.size() >= kMaxHeard)
        r.heard.removeFirst();
    r.heard.append(h);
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

void ReadsBeforeChanges::noteSet(int value, const QByteArray &change)
{
    int side = 0;
    int index = 0;
    QString val;
    if (!changedChannel(objectOf(change), &side, &index, &val))
        return;
    QHash<SetKey, Set> &sets = m_sets[value];
    const SetKey key(side, index);
    if (sets.size() >= kMaxSets && !sets.contains(key))
        return;
    sets.insert(key, Set{val, kSetDoubts, kMaxDoubts, false});
}

// A change refused leaves the device's value as it was; one taken starts its answers' doubts.
void ReadsBeforeChanges::changeAnswered(int value, const QByteArray &answer)
{
    const QJsonObject o = objectOf(answer);
    int side = 0;
    int index = 0;
    QString val;
    const auto sets = m_sets.find(value);
    if (sets == m_sets.end() || !changedChannel(o, &side, &index, &val))
        return;
    const auto set = sets->find(SetKey(side, index));
    if (set == sets->end())
        return;
    if (o.value(QLatin1String("result")).toString() != QLatin1String("succ"))
        sets->erase(set);
    else if (sameValue(value, val, set->val)) // an older change's answer tells another value
        set->answered = true;
}

// Whether the answer tells a channel we changed other than that change set it, with doubts left;
// every such answer spends one (before the change's answer, from a larger store), and once none
// are left the device's value is taken.
bool ReadsBeforeChanges::tellsAnotherSet(int value, const ReadKind &r, const QString &ops, const QByteArray &answer)
{
    const auto sets = m_sets.find(value);
    if (sets == m_sets.end() || sets->isEmpty())
        return false;
    const QJsonObject o = objectOf(answer);
    QJsonArray arrays[2];
    int starts[2] = {0, 0};
    if (ops.endsWith(QLatin1String("BatchIn")) || ops.endsWith(QLatin1String("BatchOut"))) {
        const int side = ops.endsWith(QLatin1String("BatchOut")) ? 1 : 0;
        arrays[side] = o.value(QLatin1String("arr")).toArray();
        QString start = o.value(QLatin1String("idStart")).toString();
        if (start.isEmpty())
            start = objectOf(r.text).value(QLatin1String("idStart")).toString();
        starts[side] = start.toInt();
    } else {
        arrays[0] = o.value(QLatin1String("inArr")).toArray();
        arrays[1] = o.value(QLatin1String("outArr")).toArray();
    }
    bool doubted = false;
    for (auto it = sets->begin(); it != sets->end();) {
        const int side = it.key().first;
        const qint64 at = qint64(it.key().second) - starts[side];
        if (at < 0 || at >= arrays[side].size()
            || sameValue(value, arrays[side].at(int(at)).toString(), it->val)) {
            ++it;
            continue;
        }
        if (!it->answered && it->early > 0) {
            --it->early;
            doubted = true;
            ++it;
        } else if (it->doubts > 0) {
            --it->doubts;
            doubted = true;
            ++it;
        } else {
            it = sets->erase(it);
        }
    }
    return doubted;
}

// A value's changes matter while a read that left before the newest is unanswered, or it is
// unanswered itself.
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
}

bool ReadsBeforeChanges::isEmpty() const
{
    return m_reads.isEmpty() && m_values.isEmpty() && m_sets.isEmpty();
}
