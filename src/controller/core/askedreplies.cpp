#include "askedreplies.h"

#include "core/deviceports.h"
#include "pvo_lib/flatjson.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QVector>

#include <algorithm>

namespace {

struct AskedOwed
{
    int count = 0;   // answers owed
    int repeats = 0; // answers taken past those, for repeats
    quint64 askedAt = 0; // order of the newest request, for giving way
};

QMutex s_askedLock;
QHash<uint32_t, QHash<QString, AskedOwed>> s_askedOwed; // by address, then by the answer's kind
const QChar kAskedTagSeparator(0x1f);
quint64 s_askedSequence = 0;

// The newest request to an address.
quint64 lastAskedLocked(const QHash<QString, AskedOwed> &kinds)
{
    quint64 last = 0;
    for (const AskedOwed &owed : kinds)
        last = std::max(last, owed.askedAt);
    return last;
}

// Past a bound the oldest quarter gives way, so that each request still costs the same on average.
// Within an address, kinds owing nothing (only repeats left) go first.
void makeKindRoomLocked(QHash<QString, AskedOwed> &kinds)
{
    if (kinds.size() < AskedReplies::kMaxKindsPerAddress)
        return;
    for (auto it = kinds.begin(); it != kinds.end();)
        it = it->count <= 0 ? kinds.erase(it) : std::next(it);
    if (kinds.size() < AskedReplies::kMaxKindsPerAddress * 3 / 4)
        return;
    QVector<quint64> ages;
    ages.reserve(kinds.size());
    for (const AskedOwed &owed : qAsConst(kinds))
        ages.append(owed.askedAt);
    const int cut = ages.size() / 4;
    std::nth_element(ages.begin(), ages.begin() + cut, ages.end());
    const quint64 threshold = ages.at(cut);
    for (auto it = kinds.begin(); it != kinds.end();)
        it = it->askedAt <= threshold ? kinds.erase(it) : std::next(it);
}

void makeAddressRoomLocked()
{
    if (s_askedOwed.size() < AskedReplies::kMaxAddresses)
        return;
    QVector<quint64> ages;
    ages.reserve(s_askedOwed.size());
    for (const QHash<QString, AskedOwed> &kinds : qAsConst(s_askedOwed))
        ages.append(lastAskedLocked(kinds));
    const int cut = ages.size() / 4;
    std::nth_element(ages.begin(), ages.begin() + cut, ages.end());
    const quint64 threshold = ages.at(cut);
    for (auto address = s_askedOwed.begin(); address != s_askedOwed.end();)
        address = lastAskedLocked(*address) <= threshold ? s_askedOwed.erase(address) : std::next(address);
}

QString askedKindKey(const QString &ops, const QString &uiTag)
{
    return ops + kAskedTagSeparator + uiTag;
}

// A kind neither owed nor with repeats left is forgotten, and an address with no kind left.
void forgetIfSpentLocked(QHash<uint32_t, QHash<QString, AskedOwed>>::iterator address,
                         QHash<QString, AskedOwed>::iterator it)
{
    if (it->count > 0 || it->repeats > 0)
        return;
    address->erase(it);
    if (address->isEmpty())
        s_askedOwed.erase(address);
}

// One answer of the kind from ip less owed (false: none was). An untagged reply may answer a
// tagged request of its "ops" when no untagged one waits.
bool answerAskedLocked(uint32_t ip, const QString &ops, const QString &uiTag)
{
    const auto address = s_askedOwed.find(ip);
    if (address == s_askedOwed.end())
        return false;
    auto it = address->find(askedKindKey(ops, uiTag));
    // The two DSP tags are one: the reply paths take either as the DSP window's, and a device may
    // answer a "dspUiTag" request with the matrix's tag, or the other way round.
    const QString otherDspTag = uiTag == QLatin1String("dspUiTag")           ? QStringLiteral("superMatrixUiTag")
                                : uiTag == QLatin1String("superMatrixUiTag") ? QStringLiteral("dspUiTag")
                                                                             : QString();
    if (it == address->end() && !otherDspTag.isEmpty())
        it = address->find(askedKindKey(ops, otherDspTag));
    if (it == address->end() && uiTag.isEmpty()) {
        const QString prefix = ops + kAskedTagSeparator;
        for (it = address->begin(); it != address->end() && !it.key().startsWith(prefix); ++it) {
        }
    }
    if (it == address->end())
        return false;
    if (it->count > 0)
        --it->count;
    else
        --it->repeats;
    forgetIfSpentLocked(address, it);
    return true;
}

} // namespace

AskedReplies::Kind AskedReplies::answerKind(const QByteArray &datagram, uint16_t port)
{
    if (port == DevicePorts::kUart)
        return Kind();
    const int nul = datagram.indexOf('\0');
    const QByteArray text = nul < 0 ? datagram : datagram.left(nul);
    Kind kind;
    FlatJson flat;
    if (flat.parse(text.constData(), text.size())) {
        kind.ops = QString::fromUtf8(flat.string("ops"));
        kind.uiTag = QString::fromUtf8(flat.string("uiTag"));
    } else if (text.trimmed().startsWith('{')) {
        const QJsonObject o = QJsonDocument::fromJson(text).object();
        kind.ops = o.value(QLatin1String("ops")).toString();
        kind.uiTag = o.value(QLatin1String("uiTag")).toString();
    }
    // The read of a device's name is answered the way the device announces itself.
    if (kind.ops == QLatin1String("whoIsTambrel"))
        kind.ops = QStringLiteral("iAmTambrel");
    return kind;
}

void AskedReplies::noteSent(const QByteArray &datagram, uint32_t ip, uint16_t port)
{
    noteSent(answerKind(datagram, port), ip);
}

void AskedReplies::noteSent(const Kind &kind, uint32_t ip)
{
    if (ip == 0)
        return;
    const QString key = askedKindKey(kind.ops, kind.uiTag);
    QMutexLocker locker(&s_askedLock);
    if (!s_askedOwed.contains(ip))
        makeAddressRoomLocked();
    QHash<QString, AskedOwed> &kinds = s_askedOwed[ip];
    auto it = kinds.find(key);
    if (it == kinds.end()) {
        makeKindRoomLocked(kinds);
        it = kinds.insert(key, AskedOwed());
    }
    it->count = std::min(it->count + 1, kMaxOwedPerKind);
    // A few repeats, and one per request owed at once: a device that answers every one of many
    // renames twice loses none of the later ones.
    it->repeats = std::min(it->repeats + 1, std::max(kRepeatsPerKind, it->count));
    it->askedAt = ++s_askedSequence;
}

void AskedReplies::unnoteSent(const Kind &kind, uint32_t ip)
{
    QMutexLocker locker(&s_askedLock);
    const auto address = s_askedOwed.find(ip);
    if (address == s_askedOwed.end())
        return;
    const auto it = address->find(askedKindKey(kind.ops, kind.uiTag));
    if (it == address->end())
        return;
    it->count = std::max(0, it->count - 1);
    it->repeats = std::max(0, it->repeats - 1);
    forgetIfSpentLocked(address, it);
}

bool AskedReplies::take(uint32_t ip, const QString &replyOps, const QString &uiTag)
{
    QMutexLocker locker(&s_askedLock);
    return answerAskedLocked(ip, replyOps, uiTag);
}

void AskedReplies::forgetAddress(uint32_t ip)
{
    QMutexLocker locker(&s_askedLock);
    const auto address = s_askedOwed.find(ip);
    if (address == s_askedOwed.end())
        return;
    s_askedOwed.erase(address);
}

void AskedReplies::clear()
{
    QMutexLocker locker(&s_askedLock);
    s_askedOwed.clear();
}
