#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>

// Replies handed to small handlers by their "ops" (exact match); other replies are left alone.
class OpsTable
{
public:
    using Handler = std::function<void(const QJsonObject &)>;

    OpsTable() = default;
    OpsTable(std::initializer_list<std::pair<const char *, Handler>> rows)
    {
        for (const auto &r : rows)
            add(r.first, r.second);
    }

    void add(const char *ops, Handler handler) { m_rows.insert(QLatin1String(ops), std::move(handler)); }
    bool handles(const QString &ops) const { return m_rows.contains(ops); }
    // True when a handler took the reply.
    bool dispatch(const QJsonObject &reply) const
    {
        const auto it = m_rows.constFind(reply.value(QLatin1String("ops")).toString());
        if (it == m_rows.constEnd())
            return false;
        it.value()(reply);
        return true;
    }

private:
    QHash<QString, Handler> m_rows;
};
