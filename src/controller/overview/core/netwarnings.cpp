/*
 * Counts unanswered requests per device and turns them, together with reported temperatures, into
 * row tips and one global banner. requestSent raises a count and replied resets it. m_tips holds
 * each device's latest state, while m_byState indexes the same devices by state, so both must
 * change together through setTip and removeTip. RowTipBook separately keeps the visible row tips
 * by device id.
 */
#include "netwarnings.h"

#include "overview/core/overviewtexts.h"

#include <QSet>

NetWarnings::Outcome NetWarnings::requestSent(const QString &devId, const QString &announcedName,
                                              bool virtualCard, bool chinese)
{
    Outcome out;
    auto it = m_missed.find(devId);
    if (it == m_missed.end()) {
        m_missed.insert(devId, 0);
        return out;
    }
    // Without replies, the first call stores 0, the next two make it 1 and 2, and the fourth
    // reaches 3 and reports the device.
    if (++it.value() < 3)
        return out;

    const QString rowText =
        announcedName +
        (chinese ? QStringLiteral("通信异常，请检查网络连接")
                 : QStringLiteral(" communication is abnormal, please check the network connection"));
    out.rows.append({devId, 0, true, rowText});
    // The second, hidden tip cancels the row warning just added, and the virtual card never
    // reaches the banner from here.
    if (virtualCard) {
        out.rows.append({devId, 0, false, QString()});
        return out;
    }
    const QString globalText =
        announcedName +
        (chinese ? QStringLiteral(" 通信异常，请检查网络连接")
                 : QStringLiteral(" communication is abnormal, please check the network connection"));
    setTip(devId, {3, announcedName, globalText});
    out.hasGlobal = true;
    // Shows this device's text directly; the choice among several silent devices is made by
    // globalTip at the next reply or removal.
    out.global = {0, true, globalText};
    return out;
}

NetWarnings::Outcome NetWarnings::replied(const QString &devId, const QString &devName, double degrees,
                                          bool chinese)
{
    Outcome out;
    // Ignores a reply that arrives after removed, which would otherwise bring the device's entries
    // back.
    if (!m_missed.contains(devId))
        return out;
    m_missed.insert(devId, 0);
    const OverviewTexts::TemperatureState s = OverviewTexts::checkTemperature(degrees, devName, chinese);
    setTip(devId, {s.state, devName, s.message});
    out.rows.append({devId, s.tipType, s.show, s.message});
    out.hasGlobal = true;
    // Worked out over all devices, so a cool reply from one doesn't hide another's warning.
    out.global = globalTip();
    return out;
}

NetWarnings::Outcome NetWarnings::removed(const QString &devId)
{
    Outcome out;
    m_missed.remove(devId);
    if (removeTip(devId)) {
        out.hasGlobal = true;
        out.global = globalTip();
    }
    return out;
}

NetWarnings::GlobalTip NetWarnings::globalTip() const
{
    // The greatest device id of the gravest state wins.
    for (int state : {3, 2, 1}) {
        const QMap<QString, bool> &ids = m_byState[state];
        if (!ids.isEmpty())
            return {state == 2 ? 1 : 0, true, m_tips.value(ids.lastKey()).msg};
    }
    return {};
}

void NetWarnings::setTip(const QString &devId, const DeviceTip &tip)
{
    // Must come first: it uses the old state to take the id out of its former index, where it
    // would otherwise linger.
    removeTip(devId);
    m_tips.insert(devId, tip);
    // An empty id never won the banner.
    if (tip.state >= 1 && tip.state <= 3 && !devId.isEmpty())
        m_byState[tip.state].insert(devId, true);
}

bool NetWarnings::removeTip(const QString &devId)
{
    const auto it = m_tips.find(devId);
    if (it == m_tips.end())
        return false;
    if (it->state >= 1 && it->state <= 3)
        m_byState[it->state].remove(devId);
    m_tips.erase(it);
    return true;
}

void RowTipBook::set(const NetWarnings::RowTip &tip)
{
    // Hidden tips are not stored, because tip returns a hidden one for any id it doesn't find.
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
    if (m_tips.isEmpty())
        return;
    const QSet<QString> kept(devIds.cbegin(), devIds.cend());
    // erase returns the next entry, so the iterator advances by hand only when the entry is kept.
    for (auto it = m_tips.begin(); it != m_tips.end();) {
        if (kept.contains(it.key()))
            ++it;
        else
            it = m_tips.erase(it);
    }
}
