#include "netwarnings.h"

#include "overview/core/overviewtexts.h"

NetWarnings::Outcome NetWarnings::requestSent(const QString &devId, const QString &announcedName,
                                              bool virtualCard, bool chinese)
{
    Outcome out;
    auto it = m_missed.find(devId);
    if (it == m_missed.end()) {
        m_missed.insert(devId, 0);
        return out;
    }
    if (++it.value() < 3)
        return out;

    const QString rowText =
        announcedName +
        (chinese ? QStringLiteral("通信异常，请检查网络连接")
                 : QStringLiteral(" communication is abnormal, please check the network connection"));
    out.rows.append({devId, 0, true, rowText});
    if (virtualCard) {
        out.rows.append({devId, 0, false, QString()});
        return out;
    }
    const QString globalText =
        announcedName +
        (chinese ? QStringLiteral(" 通信异常，请检查网络连接")
                 : QStringLiteral(" communication is abnormal, please check the network connection"));
    m_tips.insert(devId, {3, announcedName, globalText});
    out.hasGlobal = true;
    out.global = {0, true, globalText};
    return out;
}

NetWarnings::Outcome NetWarnings::replied(const QString &devId, const QString &devName, double degrees,
                                          bool chinese)
{
    Outcome out;
    if (!m_missed.contains(devId))
        return out;
    m_missed.insert(devId, 0);
    const OverviewTexts::TemperatureState s = OverviewTexts::checkTemperature(degrees, devName, chinese);
    m_tips.insert(devId, {s.state, devName, s.message});
    out.rows.append({devId, s.tipType, s.show, s.message});
    out.hasGlobal = true;
    out.global = globalTip();
    return out;
}

NetWarnings::Outcome NetWarnings::removed(const QString &devId)
{
    Outcome out;
    m_missed.remove(devId);
    if (m_tips.remove(devId) > 0) {
        out.hasGlobal = true;
        out.global = globalTip();
    }
    return out;
}

NetWarnings::GlobalTip NetWarnings::globalTip() const
{
    // The greatest device id of the gravest state wins (the map walks ids in ascending order).
    for (int state : {3, 2, 1}) {
        QString winner;
        for (auto it = m_tips.cbegin(); it != m_tips.cend(); ++it) {
            if (it.value().state == state)
                winner = it.key();
        }
        if (!winner.isEmpty())
            return {state == 2 ? 1 : 0, true, m_tips.value(winner).msg};
    }
    return {};
}

void RowTipBook::set(const NetWarnings::RowTip &tip)
{
    if (tip.show)
        m_tips.insert(tip.devId, tip);
    else
        m_tips.remove(tip.devId);
}

NetWarnings::RowTip RowTipBook::tip(const QString &devId) const
{
    NetWarnings::RowTip none;
    none.devId = devId;
    return m_tips.value(devId, none);
}

void RowTipBook::keepOnly(const QStringList &devIds)
{
    for (auto it = m_tips.begin(); it != m_tips.end();) {
        if (devIds.contains(it.key()))
            ++it;
        else
            it = m_tips.erase(it);
    }
}
