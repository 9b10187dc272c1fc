#include "deviceasks.h"

#include "core/deviceports.h"
#include "core/newestrequests.h"
#include "core/pendingdevicereplies.h"
#include "pvo_lib/flatjson.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <memory>

namespace {

struct OwedAnswers
{
    int count = 0;        // answers owed
    int repeats = 0;      // answers taken past those, for repeats
    quint64 askedAt = 0;  // order of the newest request, for giving way
};

// Renames are answered twice by some devices: a repeat must not pass for a newer rename's answer.
bool isRenameKind(const QString &kind)
{
    const QString ops = kind.section(QLatin1Char('|'), 0, 0);
    return ops == QLatin1String("setDevName") || ops == QLatin1String("setChNameRx") ||
           ops == QLatin1String("setChNameTx") || ops == QLatin1String("setPhyChNameRx") ||
           ops == QLatin1String("setPhyChNameTx");
}


struct AskAccount
{
    QHash<QString, OwedAnswers> owed; // by the answer's kind
    // Made with the first request waited for: most addresses are only polled.
    std::shared_ptr<NewestRequests> waits;
    // Made with the first channel-name page read.
    std::shared_ptr<NamePageAccount> names;
    // Made with the first read told there.
    std::shared_ptr<ReadsBeforeChanges> reads;
    int ucastRoutes = 0; // "setUcastRx" answers owed
    int mcastRoutes = 0; // "setMcastRx"
    quint64 askedAt = 0; // the newest request to the address

    NewestRequests &madeWaits()
    {
        if (!waits) {
            waits = std::make_shared<NewestRequests>(DeviceAsks::kMaxWaitsPerAddress,
                                                     DeviceAsks::kMaxReplacedPerAddress);
            waits->setRepeatRule(isRenameKind);
        }
        return *waits;
    }
    int *routes(const QString &ops)
    {
        if (ops == QLatin1String("setUcastRx"))
            return &ucastRoutes;
        if (ops == QLatin1String("setMcastRx"))
            return &mcastRoutes;
        return nullptr;
    }
    bool owes() const
    {
        if (ucastRoutes > 0 || mcastRoutes > 0 || (waits && waits->size() > 0) || (names && names->waiting()))
            return true;
        return std::any_of(owed.cbegin(), owed.cend(), [](const OwedAnswers &o) { return o.count > 0; });
    }
    bool isEmpty() const
    {
        return owed.isEmpty() && !waits && !names && !reads && ucastRoutes == 0 && mcastRoutes == 0;
    }
};

using AskAccounts = QHash<uint32_t, AskAccount>;

QMutex s_asksLock;
AskAccounts s_accounts;
quint64 s_asksSequence = 0;
// The addresses with a channel-name page read waited for, for the tick.
QSet<uint32_t> s_namePageAddresses;
// "setIp" waits, by device id.
QHash<QString, QDeadlineTimer> s_setIpWaits;
const QChar kAnswerTagSeparator(0x1f);

QString answerKey(const QString &ops, const QString &uiTag)
{
    return ops + kAnswerTagSeparator + uiTag;
}

AskAccounts::iterator eraseAccountLocked(AskAccounts::iterator account)
{
    if (account->names)
        s_namePageAddresses.remove(account.key());
    return s_accounts.erase(account);
}

// Past a bound the oldest quarter gives way, so that each request still costs the same on average.
// Within an address, kinds owing nothing (only repeats left) go first.
void makeKindRoomLocked(QHash<QString, OwedAnswers> &kinds)
{
    if (kinds.size() < DeviceAsks::kMaxKindsPerAddress)
        return;
    for (auto it = kinds.begin(); it != kinds.end();)
        it = it->count <= 0 ? kinds.erase(it) : std::next(it);
    if (kinds.size() < DeviceAsks::kMaxKindsPerAddress * 3 / 4)
        return;
    QVector<quint64> ages;
    ages.reserve(kinds.size());
    for (const OwedAnswers &owed : qAsConst(kinds))
        ages.append(owed.askedAt);
    const int cut = ages.size() / 4;
    std::nth_element(ages.begin(), ages.begin() + cut, ages.end());
    const quint64 threshold = ages.at(cut);
    for (auto it = kinds.begin(); it != kinds.end();)
        it = it->askedAt <= threshold ? kinds.erase(it) : std::next(it);
}

// The same for addresses: those owing nothing first, then the ones asked longest ago.
quint64 givingWayRank(const AskAccount &account)
{
    return (account.owes() ? quint64(1) << 63 : 0) | account.askedAt;
}

void makeAddressRoomLocked()
{
    if (s_accounts.size() < DeviceAsks::kMaxAddresses)
        return;
    QVector<quint64> ranks;
    ranks.reserve(s_accounts.size());
    for (const AskAccount &account : qAsConst(s_accounts))
        ranks.append(givingWayRank(account));
    const int cut = ranks.size() / 4;
    std::nth_element(ranks.begin(), ranks.begin() + cut, ranks.end());
    const quint64 threshold = ranks.at(cut);
    for (auto it = s_accounts.begin(); it != s_accounts.end();)
        it = givingWayRank(*it) <= threshold ? eraseAccountLocked(it) : std::next(it);
}

// The account of ip, made when missing (a new address may make another give way).
AskAccount &accountLocked(uint32_t ip)
{
    auto it = s_accounts.find(ip);
    if (it == s_accounts.end()) {
        makeAddressRoomLocked();
        it = s_accounts.insert(ip, AskAccount());
    }
    it->askedAt = ++s_asksSequence;
    return *it;
}

void forgetIfEmptyLocked(AskAccounts::iterator account)
{
    if (account->waits && account->waits->isEmpty())
        account->waits.reset();
    if (account->reads && account->reads->isEmpty())
        account->reads.reset();
    if (account->names && account->names->isEmpty()) {
        account->names.reset();
        s_namePageAddresses.remove(account.key());
    }
    if (account->isEmpty())
        eraseAccountLocked(account);
}

void noteOwedLocked(uint32_t ip, const DeviceAsks::Answer &answer)
{
    const QString key = answerKey(answer.ops, answer.uiTag);
    QHash<QString, OwedAnswers> &kinds = accountLocked(ip).owed;
    auto it = kinds.find(key);
    if (it == kinds.end()) {
        makeKindRoomLocked(kinds);
        it = kinds.insert(key, OwedAnswers());
    }
    it->count = std::min(it->count + 1, DeviceAsks::kMaxOwedPerKind);
    // A few repeats, and one per request owed at once: a device that answers every one of many
    // renames twice loses none of the later ones.
    it->repeats = std::min(it->repeats + 1, std::max(DeviceAsks::kRepeatsPerKind, it->count));
    it->askedAt = s_asksSequence;
}

void noteRequestLocked(uint32_t ip, const DeviceRequestNote &note)
{
    if (note.kind.isEmpty() && note.routeOps.isEmpty()) {
        const auto account = s_accounts.find(ip);
        if (account != s_accounts.end() && account->waits) {
            account->waits->makeStale(note.staleKind);
            forgetIfEmptyLocked(account);
        }
        return;
    }
    AskAccount &account = accountLocked(ip);
    if (int *routes = account.routes(note.routeOps)) {
        *routes = std::min(*routes + 1, DeviceAsks::kMaxWaitsPerAddress);
        return;
    }
    // A change of ours makes an earlier reading of the same thing stale: its answer tells of the
    // time before the change and must not undo it.
    if (!note.staleKind.isEmpty())
        account.madeWaits().makeStale(note.staleKind);
    account.madeWaits().sent(note.kind, note.value);
}

} // namespace

DeviceAsks::Answer DeviceAsks::answerOf(const QByteArray &datagram, uint16_t port)
{
    if (port == DevicePorts::kUart)
        return Answer();
    const int nul = datagram.indexOf('\0');
    const QByteArray text = nul < 0 ? datagram : datagram.left(nul);
    Answer answer;
    FlatJson flat;
    if (flat.parse(text.constData(), text.size())) {
        answer.ops = QString::fromUtf8(flat.string("ops"));
        answer.uiTag = QString::fromUtf8(flat.string("uiTag"));
    } else if (text.trimmed().startsWith('{')) {
        const QJsonObject o = QJsonDocument::fromJson(text).object();
        answer.ops = o.value(QLatin1String("ops")).toString();
        answer.uiTag = o.value(QLatin1String("uiTag")).toString();
    }
    // The read of a device's name is answered the way the device announces itself.
    if (answer.ops == QLatin1String("whoIsTambrel"))
        answer.ops = QStringLiteral("iAmTambrel");
    return answer;
}

DeviceAsks::Answer DeviceAsks::noteSent(const QByteArray &datagram, uint32_t ip, uint16_t port, int64_t nowMs)
{
    const Answer answer = answerOf(datagram, port);
    if (ip == 0)
        return answer;
    // Only a request of a kind waited for is parsed whole (the serial bridge's lines have no "ops"
    // read above).
    DeviceRequestNote note;
    if (port == DevicePorts::kUart || PendingDeviceReplies::mayNote(answer.ops))
        note = PendingDeviceReplies::noteOf(datagram);
    // A channel-name page read or rename, told by its kind (what it is about: the page's first
    // channel, the channel renamed).
    const int readList = note.kind.isEmpty() ? -1 : NamePageAccount::listOfRead(answer.ops);
    const int renameList = note.kind.isEmpty() ? -1 : NamePageAccount::listOfRename(answer.ops);
    const int about = readList >= 0 || renameList >= 0 ? note.kind.section(QLatin1Char('|'), 2).toInt() : 0;
    if (readList >= 0 && nowMs < 0)
        nowMs = QDeadlineTimer::current().deadline();
    const bool told = ReadsBeforeChanges::isTold(answer.ops);
    QMutexLocker locker(&s_asksLock);
    if (!note.isEmpty())
        noteRequestLocked(ip, note);
    noteOwedLocked(ip, answer);
    if (readList >= 0) {
        AskAccount &account = accountLocked(ip);
        if (!account.names)
            account.names = std::make_shared<NamePageAccount>();
        s_namePageAddresses.insert(ip);
        account.names->readSent(readList, datagram, port, about, ++s_asksSequence, nowMs);
    } else if (renameList >= 0) {
        const auto account = s_accounts.find(ip);
        if (account != s_accounts.end() && account->names)
            account->names->renameSent(renameList, about, ++s_asksSequence);
    }
    if (told) {
        AskAccount *account = nullptr;
        if (ReadsBeforeChanges::isToldRead(answer.ops)) {
            account = &accountLocked(ip);
            if (!account->reads)
                account->reads = std::make_shared<ReadsBeforeChanges>();
        } else {
            const auto it = s_accounts.find(ip);
            if (it != s_accounts.end() && it->reads)
                account = &*it;
        }
        if (account)
            account->reads->sent(answer.ops, datagram, port, ++s_asksSequence);
    }
    return answer;
}

void DeviceAsks::noteOwed(uint32_t ip, const Answer &answer)
{
    if (ip == 0)
        return;
    QMutexLocker locker(&s_asksLock);
    noteOwedLocked(ip, answer);
}

void DeviceAsks::unnoteOwed(uint32_t ip, const Answer &answer)
{
    QMutexLocker locker(&s_asksLock);
    const auto account = s_accounts.find(ip);
    if (account == s_accounts.end())
        return;
    const auto it = account->owed.find(answerKey(answer.ops, answer.uiTag));
    if (it == account->owed.end())
        return;
    it->count = std::max(0, it->count - 1);
    it->repeats = std::max(0, it->repeats - 1);
    if (it->count <= 0 && it->repeats <= 0) {
        account->owed.erase(it);
        forgetIfEmptyLocked(account);
    }
}

// One answer of the kind from ip less owed (false: none was). An untagged reply may answer a
// tagged request of its "ops" when no untagged one waits.
bool DeviceAsks::takeOwed(uint32_t ip, const QString &ops, const QString &uiTag)
{
    QMutexLocker locker(&s_asksLock);
    const auto account = s_accounts.find(ip);
    if (account == s_accounts.end())
        return false;
    QHash<QString, OwedAnswers> &kinds = account->owed;
    auto it = kinds.find(answerKey(ops, uiTag));
    // The two DSP tags are one: the reply paths take either as the DSP window's, and a device may
    // answer a "dspUiTag" request with the matrix's tag, or the other way round.
    const QString otherDspTag = uiTag == QLatin1String("dspUiTag")           ? QStringLiteral("superMatrixUiTag")
                                : uiTag == QLatin1String("superMatrixUiTag") ? QStringLiteral("dspUiTag")
                                                                             : QString();
    if (it == kinds.end() && !otherDspTag.isEmpty())
        it = kinds.find(answerKey(ops, otherDspTag));
    if (it == kinds.end() && uiTag.isEmpty()) {
        const QString prefix = ops + kAnswerTagSeparator;
        for (it = kinds.begin(); it != kinds.end() && !it.key().startsWith(prefix); ++it) {
        }
    }
    if (it == kinds.end())
        return false;
    // The device is heard: a chain of names at rest may be asked again.
    if (account->names)
        account->names->heard();
    if (it->count > 0)
        --it->count;
    else
        --it->repeats;
    // A kind neither owed nor with repeats left is forgotten, and an address owing nothing.
    if (it->count <= 0 && it->repeats <= 0) {
        kinds.erase(it);
        forgetIfEmptyLocked(account);
    }
    return true;
}

void DeviceAsks::noteRequest(uint32_t ip, const DeviceRequestNote &note)
{
    if (ip == 0 || note.isEmpty())
        return;
    QMutexLocker locker(&s_asksLock);
    noteRequestLocked(ip, note);
}

std::optional<QString> DeviceAsks::take(uint32_t ip, const QString &kind,
                                        const std::optional<QString> &replyValue, const QString &fallbackKind,
                                        NewestRequests::Placed *placed)
{
    if (placed)
        *placed = NewestRequests::Placed();
    QMutexLocker locker(&s_asksLock);
    const auto account = s_accounts.find(ip);
    if (account == s_accounts.end() || !account->waits)
        return std::nullopt;
    std::optional<QString> given = account->waits->take(kind, replyValue, placed);
    if (!given && !fallbackKind.isEmpty())
        given = account->waits->take(fallbackKind, replyValue, placed);
    forgetIfEmptyLocked(account);
    return given;
}

bool DeviceAsks::readWanted(uint32_t ip, const QString &kind)
{
    QMutexLocker locker(&s_asksLock);
    const auto account = s_accounts.find(ip);
    return account != s_accounts.end() && account->waits && account->waits->readWanted(kind);
}

void DeviceAsks::readAfterAnswer(uint32_t ip, const QString &kind)
{
    if (ip == 0)
        return;
    QMutexLocker locker(&s_asksLock);
    // Not a request: the address's age stays.
    auto account = s_accounts.find(ip);
    if (account == s_accounts.end()) {
        makeAddressRoomLocked();
        account = s_accounts.insert(ip, AskAccount());
    }
    account->madeWaits().readAfterAnswer(kind);
}

std::optional<QString> DeviceAsks::takeReading(uint32_t ip, const QString &kind, const QString &deviceValue)
{
    QMutexLocker locker(&s_asksLock);
    const auto account = s_accounts.find(ip);
    if (account == s_accounts.end() || !account->waits)
        return std::nullopt;
    const std::optional<QString> reading = account->waits->takeReading(kind, deviceValue);
    forgetIfEmptyLocked(account);
    return reading;
}

bool DeviceAsks::takeRoute(uint32_t ip, const QString &ops)
{
    QMutexLocker locker(&s_asksLock);
    const auto account = s_accounts.find(ip);
    if (account == s_accounts.end())
        return false;
    int *routes = account->routes(ops);
    if (!routes || *routes <= 0)
        return false;
    --*routes;
    forgetIfEmptyLocked(account);
    return true;
}

bool DeviceAsks::believeAnswer(uint32_t ip, const QString &ops, const QByteArray &answer,
                               QList<ReadsBeforeChanges::Read> &again)
{
    QMutexLocker locker(&s_asksLock);
    const auto account = s_accounts.find(ip);
    if (account == s_accounts.end() || !account->reads)
        return true;
    const bool believed = account->reads->answered(ops, answer, ip, again);
    forgetIfEmptyLocked(account);
    return believed;
}

QList<NamePageAccount::Read> DeviceAsks::namePagesDue(int64_t nowMs)
{
    QList<NamePageAccount::Read> reads;
    QMutexLocker locker(&s_asksLock);
    if (s_namePageAddresses.isEmpty())
        return reads;
    const QList<uint32_t> addresses = s_namePageAddresses.values();
    for (const uint32_t ip : addresses) {
        const auto account = s_accounts.find(ip);
        if (account == s_accounts.end() || !account->names) {
            s_namePageAddresses.remove(ip);
            continue;
        }
        account->names->due(nowMs, ip, reads);
        // Only addresses with a page read waited for are ticked: a new read puts one back.
        if (!account->names->waiting())
            s_namePageAddresses.remove(ip);
        forgetIfEmptyLocked(account);
    }
    return reads;
}

QVector<int> DeviceAsks::namePageAnswered(uint32_t ip, int list, int idStart, const QVector<int> &channels)
{
    QMutexLocker locker(&s_asksLock);
    const auto account = s_accounts.find(ip);
    if (account == s_accounts.end() || !account->names)
        return QVector<int>();
    const QVector<int> stale = account->names->pageAnswered(list, idStart, channels);
    forgetIfEmptyLocked(account);
    return stale;
}

bool DeviceAsks::channelRenameAnswered(uint32_t ip, int list, int channel, bool succeeded)
{
    QMutexLocker locker(&s_asksLock);
    const auto account = s_accounts.find(ip);
    if (account == s_accounts.end() || !account->names)
        return false;
    const bool readAgain = account->names->renameAnswered(list, channel, succeeded);
    forgetIfEmptyLocked(account);
    return readAgain;
}

namespace {

void dropEndedSetIpWaitsLocked()
{
    for (auto it = s_setIpWaits.begin(); it != s_setIpWaits.end();)
        it = it->hasExpired() ? s_setIpWaits.erase(it) : std::next(it);
}

} // namespace

void DeviceAsks::expectSetIp(const QString &devId, int windowMs)
{
    if (devId.isEmpty())
        return;
    QMutexLocker locker(&s_asksLock);
    if (!s_setIpWaits.contains(devId) && s_setIpWaits.size() >= kMaxSetIpWaits) {
        dropEndedSetIpWaitsLocked();
        if (s_setIpWaits.size() >= kMaxSetIpWaits) {
            const auto soonest = std::min_element(s_setIpWaits.begin(), s_setIpWaits.end(),
                                                  [](const QDeadlineTimer &a, const QDeadlineTimer &b) {
                                                      return a.deadlineNSecs() < b.deadlineNSecs();
                                                  });
            s_setIpWaits.erase(soonest);
        }
    }
    s_setIpWaits.insert(devId, QDeadlineTimer(windowMs));
}

bool DeviceAsks::takeSetIp(const QString &devId, bool succeeded)
{
    QMutexLocker locker(&s_asksLock);
    dropEndedSetIpWaitsLocked();
    const auto it = s_setIpWaits.find(devId);
    if (devId.isEmpty() || it == s_setIpWaits.end())
        return false;
    if (succeeded)
        s_setIpWaits.erase(it);
    return true;
}

int DeviceAsks::setIpWaitCount()
{
    QMutexLocker locker(&s_asksLock);
    return s_setIpWaits.size();
}

void DeviceAsks::forgetAddress(uint32_t ip)
{
    if (ip == 0)
        return;
    QMutexLocker locker(&s_asksLock);
    const auto account = s_accounts.find(ip);
    if (account != s_accounts.end())
        eraseAccountLocked(account);
}

void DeviceAsks::moveAddress(uint32_t oldIp, uint32_t newIp)
{
    if (oldIp == 0 || oldIp == newIp)
        return;
    QMutexLocker locker(&s_asksLock);
    const auto account = s_accounts.find(oldIp);
    if (account == s_accounts.end())
        return;
    // The device's channel-name pages still waited for are asked at its new address: nothing
    // else asked at the old one is owed by it any more.
    std::shared_ptr<NamePageAccount> names = account->names;
    eraseAccountLocked(account);
    if (newIp == 0 || !names || !names->waiting())
        return;
    AskAccount &moved = accountLocked(newIp);
    if (!moved.names)
        moved.names = std::make_shared<NamePageAccount>();
    moved.names->takeRetries(*names);
    s_namePageAddresses.insert(newIp);
}

void DeviceAsks::clear(Part part)
{
    QMutexLocker locker(&s_asksLock);
    if (part & SetIp)
        s_setIpWaits.clear();
    const int accountParts = Owed | Waits | NamePages;
    if ((part & accountParts) == accountParts) {
        s_accounts.clear();
        s_namePageAddresses.clear();
        return;
    }
    for (auto it = s_accounts.begin(); it != s_accounts.end();) {
        if (part & Owed)
            it->owed.clear();
        if (part & Waits) {
            it->waits.reset();
            it->ucastRoutes = it->mcastRoutes = 0;
        }
        if (part & Waits)
            it->reads.reset();
        if ((part & NamePages) && it->names) {
            it->names.reset();
            s_namePageAddresses.remove(it.key());
        }
        it = it->isEmpty() ? eraseAccountLocked(it) : std::next(it);
    }
}

int DeviceAsks::addressCount()
{
    QMutexLocker locker(&s_asksLock);
    return s_accounts.size();
}
