#include "newestrequests.h"

NewestRequests::NewestRequests(int maxWaits)
    : m_maxWaits(maxWaits < 1 ? 1 : maxWaits)
{}

void NewestRequests::sent(const QString &kind, const std::optional<QString> &value)
{
    if (kind.isEmpty())
        return;
    auto it = m_waits.find(kind);
    if (it != m_waits.end()) {
        m_byAge.remove(it->order);
        if (it->value) {
            it->replaced.append(it->value->trimmed());
            if (it->replaced.size() > kMaxReplaced)
                it->replaced.removeFirst();
        }
    } else {
        while (m_waits.size() >= m_maxWaits && !m_byAge.isEmpty())
            erase(m_waits.find(m_byAge.first()));
        it = m_waits.insert(kind, Wait());
    }
    it->value = value;
    it->order = m_next++;
    m_byAge.insert(it->order, kind);
}

std::optional<QString> NewestRequests::take(const QString &kind, const std::optional<QString> &replyValue)
{
    const auto it = m_waits.find(kind);
    if (it == m_waits.end())
        return std::nullopt;
    // An older request's value is that request's answer; any other value is the device's own
    // reading of the newest (it may trim a name, say).
    if (replyValue && it->value && replyValue->trimmed() != it->value->trimmed() &&
        it->replaced.contains(replyValue->trimmed()))
        return std::nullopt;
    const QString given = replyValue ? *replyValue : it->value.value_or(QString());
    erase(it);
    return given;
}

bool NewestRequests::isWaiting(const QString &kind) const
{
    return m_waits.contains(kind);
}

std::optional<QString> NewestRequests::waitingValue(const QString &kind) const
{
    const auto it = m_waits.constFind(kind);
    if (it == m_waits.constEnd())
        return std::nullopt;
    return it->value;
}

void NewestRequests::forget(const QString &prefix)
{
    for (auto it = m_waits.begin(); it != m_waits.end();) {
        if (it.key().startsWith(prefix)) {
            m_byAge.remove(it->order);
            it = m_waits.erase(it);
        } else {
            ++it;
        }
    }
}

void NewestRequests::clear()
{
    m_waits.clear();
    m_byAge.clear();
}

void NewestRequests::erase(QHash<QString, Wait>::iterator it)
{
    if (it == m_waits.end())
        return;
    m_byAge.remove(it->order);
    m_waits.erase(it);
}
