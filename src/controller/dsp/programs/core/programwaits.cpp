#include "dsp/programs/core/programwaits.h"

namespace {

QString stringField(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

const QString kDeleteFile = QStringLiteral("deleteFile");
const QString kSaveToFile = QStringLiteral("saveToFile");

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

void ProgramWaits::sent(const QJsonObject &request)
{
    const QString kind = kindOf(request);
    if (kind == kSaveToFile)
        addSave(SaveNames(stringField(request, "name"), stringField(request, "oldName")));
    else
        sent(kind);
}

void ProgramWaits::sent(const QString &kind)
{
    if (kind.isEmpty())
        return;
    if (kind == kSaveToFile) {
        addSave(SaveNames());
        return;
    }
    Owed &owed = m_owed[kind];
    if (owed.count < kMaxOwed)
        ++owed.count;
}

ProgramWaits::Answer ProgramWaits::take(const QJsonObject &reply)
{
    const QString kind = kindOf(reply);
    if (kind.isEmpty())
        return Answer();
    if (kind == kSaveToFile)
        return takeSave(reply);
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
    const auto it = m_owed.find(kind);
    if (it != m_owed.end() && --it->count <= 0)
        m_owed.erase(it);
}

bool ProgramWaits::isWaiting(const QString &kind) const
{
    if (kind == kSaveToFile)
        return m_savesOwed > 0;
    return m_owed.value(kind).count > 0;
}

void ProgramWaits::clear()
{
    m_owed.clear();
    m_saves.clear();
    m_savesByName.clear();
    m_savesOwed = 0;
}

ProgramWaits::Answer ProgramWaits::takeKind(const QString &kind)
{
    const auto it = m_owed.find(kind);
    if (it == m_owed.end())
        return Answer();
    Answer answer;
    if (!isReading(kind)) {
        // A result: its message holds whichever request it answers.
        answer.is = Answer::Ours;
    } else if (it->count > 1) {
        // An older read may answer after this one: it may be that one's list.
        it->mixed = true;
        answer.is = Answer::Unplaced;
    } else {
        answer.is = it->mixed ? Answer::Unplaced : Answer::Ours;
        answer.readAgain = it->mixed;
    }
    if (--it->count <= 0)
        m_owed.erase(it);
    return answer;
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
