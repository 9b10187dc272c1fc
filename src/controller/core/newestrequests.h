#pragma once

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Requests still waiting for their answer, one per kind (an "ops", with the channel or device it
// is about in the kind's text). A request of a kind already waiting replaces the older one: the
// newest is the one an answer counts for, however late it comes. Waits have no time limit; they
// end with their answer, with clear() or forget() (the window closed, the device went), and
// the oldest gives way when more than the bound of kinds wait at once. Used from one thread.
class NewestRequests
{
public:
    static constexpr int kDefaultMaxWaits = 1024;

    explicit NewestRequests(int maxWaits = kDefaultMaxWaits);

    // A request of kind went out; value is what it asks the device to take (none: nothing kept).
    void sent(const QString &kind, const std::optional<QString> &value = std::nullopt);
    // Whether an answer of kind is ours: the value it gives (its own when it carries one, else
    // the newest request's), which ends the wait. Nothing when no request of kind waits, or when
    // the answer carries the value of an older request of kind that the newest replaced (that
    // older request's answer: the newest still waits).
    std::optional<QString> take(const QString &kind, const std::optional<QString> &replyValue = std::nullopt);
    bool isWaiting(const QString &kind) const;
    // The value of the newest request of kind still waiting.
    std::optional<QString> waitingValue(const QString &kind) const;
    // Ends every wait whose kind starts with prefix.
    void forget(const QString &prefix);
    void clear();
    int size() const { return m_waits.size(); }

private:
    struct Wait
    {
        std::optional<QString> value;
        QStringList replaced; // values of the older requests of the kind, the newest last
        quint64 order = 0;
    };
    static constexpr int kMaxReplaced = 16;
    void erase(QHash<QString, Wait>::iterator it);

    int m_maxWaits;
    quint64 m_next = 0;
    QHash<QString, Wait> m_waits;
    QMap<quint64, QString> m_byAge; // oldest first, to bound the waits
};
