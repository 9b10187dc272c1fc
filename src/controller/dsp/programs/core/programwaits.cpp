#include "dsp/programs/core/programwaits.h"

namespace {

QString stringField(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

const QString kDeleteFile = QStringLiteral("deleteFile");
const QString kSaveToFile = QStringLiteral("saveToFile");
const QString kDefaultFile = QStringLiteral("getDefaultFile");

} // namespace

QString ProgramWaits::kindOf(const QJsonObject &message)
{
    static const QStringList waited = {
        QStringLiteral("getConfigNameArr"), QStringLiteral("getDefaultFile"),  kSaveToFile,
        QStringLiteral("loadFromFile"),     QStringLiteral("loadFromFactory"), kDeleteFile,
        QStringLiteral("saveConfigToFile"), QStringLiteral("setFactoryConfig")};
    const QString ops = stringField(message, "ops");
    if (!waited.contains(ops) || message.contains(QLatin1String("subTag")))
        return QString();
    if (ops == kDeleteFile)
        return ops + QLatin1Char(':') + stringField(message, "isUser");
    return ops;
}

bool ProgramWaits::isReading(const QString &kind)
{
    return kind == QLatin1String("getConfigNameArr") || kind == QLatin1String("getDefaultFile");
}

bool ProgramWaits::isLoad(const QString &kind)
{
    return kind == QLatin1String("loadFromFile") || kind == QLatin1String("loadFromFactory");
}

void ProgramWaits::sent(const QJsonObject &request, qint64 nowMs)
{
    const QString kind = kindOf(request);
    if (kind == kSaveToFile)
        addSave(SaveNames(stringField(request, "name"), stringField(request, "oldName")));
    else
        sent(kind, nowMs);
}

void ProgramWaits::sent(const QString &kind, qint64 nowMs)
{
    if (kind.isEmpty())
        return;
    if (kind == kSaveToFile) {
        addSave(SaveNames());
        return;
    }
    if (isReading(kind)) {
        sentReading(kind, nowMs);
        return;
    }
    if (isLoad(kind)) {
        Loads &loads = m_loads[kind];
        if (loads.sentMs.size() >= kMaxLoads)
            loads.sentMs.removeFirst();
        loads.sentMs.append(nowMs);
        ++m_epoch;
        return;
    }
    Owed &owed = m_owed[kind];
    if (owed.count < kMaxOwed)
        ++owed.count;
}

ProgramWaits::Answer ProgramWaits::take(const QJsonObject &reply, qint64 nowMs)
{
    const QString kind = kindOf(reply);
    if (kind.isEmpty())
        return Answer();
    if (kind == kSaveToFile)
        return takeSave(reply);
    if (isReading(kind))
        return takeReading(kind, nowMs);
    if (isLoad(kind))
        return takeLoad(kind);
    const Answer answer = takeKind(kind);
    if (answer.is != Answer::NotOurs)
        return answer;
    // A failure may come without the repeated "isUser": the user's deletion first.
    if (stringField(reply, "ops") == kDeleteFile && !reply.contains(QLatin1String("isUser"))) {
        const Answer user = takeKind(kDeleteFile + QStringLiteral(":1"));
        return user.is != Answer::NotOurs ? user : takeKind(kDeleteFile + QStringLiteral(":0"));
    }
    return answer;
}

void ProgramWaits::unsent(const QString &kind)
{
    if (kind == kSaveToFile) {
        const auto it = m_saves.find(SaveNames());
        if (it != m_saves.end())
            takeOneSave(it);
        return;
    }
    if (isLoad(kind)) {
        const auto loads = m_loads.find(kind);
        if (loads != m_loads.end() && !loads->sentMs.isEmpty())
            loads->sentMs.removeLast();
        return;
    }
    const auto it = m_owed.find(kind);
    if (it != m_owed.end() && --it->count <= 0)
        m_owed.erase(it);
}

bool ProgramWaits::isWaiting(const QString &kind) const
{
    if (kind == kSaveToFile)
        return m_savesOwed > 0;
    if (isReading(kind))
        return !m_reads.value(kind).sentMs.isEmpty();
    if (isLoad(kind))
        return !m_loads.value(kind).sentMs.isEmpty();
    return m_owed.value(kind).count > 0;
}

void ProgramWaits::clear()
{
    m_owed.clear();
    m_reads.clear();
    m_loads.clear();
    ++m_epoch;
    m_saves.clear();
    m_savesByName.clear();
    m_savesOwed = 0;
}

ProgramWaits::Answer ProgramWaits::takeKind(const QString &kind)
{
    const auto it = m_owed.find(kind);
    if (it == m_owed.end())
        return Answer();
    // A result: its message holds whichever request it answers.
    Answer answer;
    answer.is = Answer::Ours;
    if (--it->count <= 0)
        m_owed.erase(it);
    return answer;
}

ProgramWaits::Answer ProgramWaits::takeLoad(const QString &kind)
{
    const auto it = m_loads.find(kind);
    if (it == m_loads.end())
        return Answer();
    if (!it->sentMs.isEmpty())
        it->sentMs.removeFirst();
    else if (it->late > 0)
        --it->late; // given up, answered after all: its message still counts
    else
        return Answer();
    ++m_epoch;
    if (it->sentMs.isEmpty() && it->late <= 0)
        m_loads.erase(it);
    Answer answer;
    answer.is = Answer::Ours;
    return answer;
}

bool ProgramWaits::loadOwed() const
{
    for (const Loads &loads : m_loads) {
        if (!loads.sentMs.isEmpty())
            return true;
    }
    return false;
}

void ProgramWaits::sentReading(const QString &kind, qint64 nowMs)
{
    Reads &reads = m_reads[kind];
    if (reads.sentMs.size() >= kMaxReadsOwed)
        giveUpOldest(reads);
    Read read;
    read.sentMs = nowMs;
    read.epoch = m_epoch;
    reads.sentMs.append(read);
    reads.lastSentMs = nowMs;
    if (!reads.probing) {
        reads.probing = true;
        reads.probeSentMs = nowMs;
    }
}

void ProgramWaits::giveUpOldest(Reads &reads)
{
    reads.givenUp.append(reads.sentMs.takeFirst());
    while (reads.givenUp.size() > kMaxReadsOwed)
        reads.givenUp.removeFirst();
}

ProgramWaits::Answer ProgramWaits::takeReading(const QString &kind, qint64 nowMs)
{
    const auto it = m_reads.find(kind);
    if (it == m_reads.end())
        return Answer();
    Reads &reads = *it;
    // Given-up reads older than any delay still counted are lost, not late.
    while (!reads.givenUp.isEmpty() && nowMs - reads.givenUp.first().sentMs >= 2 * kPeriodMs)
        reads.givenUp.removeFirst();
    if (reads.sentMs.isEmpty() && reads.givenUp.isEmpty())
        return Answer();
    // Every read was sent by the last one, and the first read since the last answer, if still
    // unanswered, has taken this long at least: the device's delay, from below.
    rotate(nowMs);
    qint64 seen = nowMs - reads.lastSentMs;
    if (reads.probing)
        seen = qMax(seen, nowMs - reads.probeSentMs);
    m_longestMs = qMax(m_longestMs, qBound<qint64>(0, seen, kMaxDelayMs));
    reads.probing = false;

    if (kind == kDefaultFile) {
        bool untold = loadOwed();
        for (const QList<Read> *list : {&reads.givenUp, &reads.sentMs}) {
            for (const Read &read : *list)
                untold = untold || read.epoch != m_epoch;
        }
        if (untold)
            return takeUntold(reads);
    }

    Answer answer;
    answer.is = Answer::Unplaced;
    if (reads.sentMs.isEmpty()) {
        // A given-up read answered after all: what was shown since may have been this answer,
        // and the read that was shown then may be this one.
        reads.givenUp.removeFirst();
        answer.readAgain = true;
    } else if (reads.sentMs.size() > 1) {
        // An older read may answer after this one: it may be that one's list. The newest is
        // taken as answered, so that a lost answer among them stays owed as the oldest and is
        // given up in time, however many reads follow; one given up too early is answered as one
        // answer more than owed.
        reads.sentMs.removeLast();
        reads.mixed = true;
    } else {
        reads.sentMs.removeFirst();
        answer.is = reads.mixed ? Answer::Unplaced : Answer::Ours;
        answer.readAgain = reads.mixed;
        reads.mixed = false;
    }
    return answer;
}

ProgramWaits::Answer ProgramWaits::takeUntold(Reads &reads)
{
    // Put against the oldest read from before the latest load; the reads still owed may hold
    // that one's answer now, so they are no longer told apart.
    bool placed = false;
    for (QList<Read> *list : {&reads.givenUp, &reads.sentMs}) {
        for (int i = 0; i < list->size() && !placed; ++i) {
            if (list->at(i).epoch != m_epoch) {
                list->removeAt(i);
                placed = true;
            }
        }
    }
    if (!placed) {
        if (!reads.sentMs.isEmpty())
            reads.sentMs.removeLast();
        else
            reads.givenUp.removeFirst();
    }
    Answer answer;
    answer.is = Answer::Unplaced;
    if (!reads.sentMs.isEmpty()) {
        reads.mixed = true;
    } else {
        reads.mixed = false;
        // An owed load's answer has the label read again.
        answer.readAgain = !loadOwed();
    }
    return answer;
}

void ProgramWaits::rotate(qint64 nowMs)
{
    const qint64 age = nowMs - m_periodStartMs;
    if (m_periodSet && age >= 0 && age < kPeriodMs)
        return;
    m_longestBeforeMs = m_periodSet && age >= 0 && age < 2 * kPeriodMs ? m_longestMs : 0;
    m_longestMs = 0;
    m_periodStartMs = nowMs;
    m_periodSet = true;
}

qint64 ProgramWaits::giveUpAfterMs(qint64 nowMs)
{
    rotate(nowMs);
    const qint64 longest = qMax(m_longestMs, m_longestBeforeMs);
    return qMax(kMinGiveUpMs, longest + qMin(longest / 2, kMaxMarginMs));
}

QStringList ProgramWaits::giveUpOverdue(qint64 nowMs)
{
    const qint64 after = giveUpAfterMs(nowMs);
    QStringList readAgain;
    for (auto it = m_reads.begin(); it != m_reads.end(); ++it) {
        Reads &reads = *it;
        bool gaveUp = false;
        while (!reads.sentMs.isEmpty() && nowMs - reads.sentMs.first().sentMs >= after) {
            giveUpOldest(reads);
            gaveUp = true;
        }
        if (gaveUp && reads.sentMs.isEmpty()) {
            reads.mixed = false;
            // While a load is owed, its answer (or its giving up) has the label read.
            if (it.key() != kDefaultFile || !loadOwed())
                readAgain << it.key();
        }
    }
    for (auto it = m_loads.begin(); it != m_loads.end(); ++it) {
        bool gaveUp = false;
        while (!it->sentMs.isEmpty() && nowMs - it->sentMs.first() >= kLoadGiveUpMs) {
            it->sentMs.removeFirst();
            if (it->late < kMaxLoads)
                ++it->late;
            ++m_epoch;
            gaveUp = true;
        }
        if (gaveUp)
            readAgain << it.key();
    }
    return readAgain;
}

qint64 ProgramWaits::msUntilGiveUp(qint64 nowMs)
{
    const qint64 after = giveUpAfterMs(nowMs);
    qint64 left = -1;
    for (const Reads &reads : qAsConst(m_reads)) {
        if (reads.sentMs.isEmpty())
            continue;
        const qint64 ms = qMax<qint64>(0, reads.sentMs.first().sentMs + after - nowMs);
        left = left < 0 ? ms : qMin(left, ms);
    }
    for (const Loads &loads : qAsConst(m_loads)) {
        if (loads.sentMs.isEmpty())
            continue;
        const qint64 ms = qMax<qint64>(0, loads.sentMs.first() + kLoadGiveUpMs - nowMs);
        left = left < 0 ? ms : qMin(left, ms);
    }
    return left;
}

ProgramWaits::Answer ProgramWaits::takeSave(const QJsonObject &reply)
{
    Answer answer;
    if (m_savesOwed <= 0)
        return answer;
    if (!reply.contains(QLatin1String("name"))) {
        // No names repeated: some save of ours, which one cannot be told, nor what it replaced.
        takeOneSave(m_saves.begin());
        answer.is = Answer::Unplaced;
        answer.readAgain = true;
        return answer;
    }
    const SaveNames names(stringField(reply, "name"), stringField(reply, "oldName"));
    const auto it = m_saves.find(names);
    if (it != m_saves.end()) {
        takeOneSave(it);
        answer.is = Answer::Ours;
        return answer;
    }
    // Something was stored under the name of a save of ours, over another program: not what the
    // user replaced, and the device's list may have changed.
    answer.readAgain = m_savesByName.contains(names.first);
    return answer;
}

void ProgramWaits::addSave(const SaveNames &names)
{
    auto it = m_saves.find(names);
    if (it == m_saves.end()) {
        if (m_saves.size() >= kMaxSaves) {
            const auto dropped = m_saves.begin();
            const auto byName = m_savesByName.find(dropped.key().first);
            if (byName != m_savesByName.end() && (byName.value() -= dropped.value()) <= 0)
                m_savesByName.erase(byName);
            m_savesOwed -= dropped.value();
            m_saves.erase(dropped);
        }
        it = m_saves.insert(names, 0);
    }
    if (it.value() >= kMaxOwed)
        return;
    ++it.value();
    ++m_savesByName[names.first];
    ++m_savesOwed;
}

void ProgramWaits::takeOneSave(QHash<SaveNames, int>::iterator it)
{
    const auto byName = m_savesByName.find(it.key().first);
    if (byName != m_savesByName.end() && --byName.value() <= 0)
        m_savesByName.erase(byName);
    --m_savesOwed;
    if (--it.value() <= 0)
        m_saves.erase(it);
}

void ImportReplacements::remember(const QString &stored, const QString &replaced)
{
    take(stored);
    m_items.append(qMakePair(stored, replaced));
    if (m_items.size() > kMaxItems)
        m_items.removeFirst();
}

QString ImportReplacements::take(const QString &stored)
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).first == stored)
            return m_items.takeAt(i).second;
    }
    return QString();
}
