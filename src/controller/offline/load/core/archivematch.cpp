/*
 * Pairs archived devices with online ones for the load dialog and keeps the pairing exclusive.
 * reset() takes both lists and runs autoMatch() row by row, passing along the ids already given
 * out; choose() later accepts only what options() offers at that moment. Choices are stored by row
 * index, parallel to the archived rows, and devMap() turns them into the archived-to-online map.
 * The automatic match needs equal channel counts, while a manual choice needs only the same model.
 */
#include "offline/load/core/archivematch.h"

#include "offline/offlinedevice.h"

OnlineCandidate OnlineCandidate::fromDetail(const s_dev_detail &d)
{
    OnlineCandidate c;
    c.devId = d.devId;
    c.name = d.name;
    c.model = d.model;
    // Online counts are the lengths of the name lists, archived ones are stored numbers;
    // isCompatible() needs both to agree exactly.
    c.chNumRx = d.rxChNameList.size();
    c.chNumTx = d.txChNameList.size();
    c.phyChNumRx = d.phyRxChNameList.size();
    c.phyChNumTx = d.phyTxChNameList.size();
    return c;
}

ArchivedRow ArchivedRow::fromDevice(const Device_t &d)
{
    ArchivedRow r;
    r.devId = d.devId;
    r.devName = d.devName;
    r.devModel = d.devModel;
    r.model = d.model;
    r.chNumRx = d.chNumRx;
    r.chNumTx = d.chNumTx;
    r.phyChNumRx = d.phyChNumRx;
    r.phyChNumTx = d.phyChNumTx;
    return r;
}

namespace ArchiveMatch {

bool isCompatible(const OnlineCandidate &online, const ArchivedRow &archived)
{
    return online.model == archived.model && online.chNumRx == archived.chNumRx &&
           online.chNumTx == archived.chNumTx && online.phyChNumRx == archived.phyChNumRx &&
           online.phyChNumTx == archived.phyChNumTx;
}

QString itemText(const OnlineCandidate &online)
{
    return online.model + QStringLiteral(" : ") + online.name + QStringLiteral("【") + online.devId +
           QStringLiteral("】");
}

QString devIdOfItem(const QString &text)
{
    // In "M1 : Hall【id7】" the brackets sit at 9 and 13, so mid(10, 3) yields "id7".
    const int open = text.indexOf(QStringLiteral("【"));
    const int close = text.indexOf(QStringLiteral("】"));
    if (open < 0 || close < 0 || close < open)
        return QString();
    return text.mid(open + 1, close - open - 1);
}

QList<OnlineCandidate> freeOnlineDevices(const QList<OnlineCandidate> &all, const QStringList &used)
{
    QList<OnlineCandidate> out;
    for (const OnlineCandidate &c : all) {
        if (!used.contains(c.devId))
            out.append(c);
    }
    return out;
}

QString autoMatch(const ArchivedRow &archived, const QList<OnlineCandidate> &all, const QStringList &used)
{
    for (const OnlineCandidate &c : all) {
        if (c.devId == archived.devId && isCompatible(c, archived) && !used.contains(c.devId))
            return c.devId;
    }
    for (const OnlineCandidate &c : all) {
        if (isCompatible(c, archived) && !used.contains(c.devId))
            return c.devId;
    }
    return QString();
}

} // namespace ArchiveMatch

void ArchiveChoices::reset(const QList<ArchivedRow> &rows, const QList<OnlineCandidate> &online)
{
    m_rows = rows;
    m_online = online;
    m_choices.clear();
    QStringList used;
    for (const ArchivedRow &r : rows) {
        // Row order matters: with compatible rows A, B and online devices B, C, row A finds no A
        // and takes B, so row B falls through to C.
        const QString id = ArchiveMatch::autoMatch(r, online, used);
        if (!id.isEmpty())
            used.append(id);
        // An empty id is stored too, which keeps m_choices as long as m_rows; choose() and
        // devMap() index both with the same row.
        m_choices.append(id);
    }
}

QList<OnlineCandidate> ArchiveChoices::options(int row) const
{
    QList<OnlineCandidate> out;
    if (row < 0 || row >= m_rows.size())
        return out;
    for (const OnlineCandidate &c : m_online) {
        if (c.model != m_rows.at(row).model)
            continue;
        // An id sits in at most one row, so the first index found is its holder; -1 means the
        // device is free.
        const int holder = m_choices.indexOf(c.devId);
        if (holder >= 0 && holder != row)
            continue;
        out.append(c);
    }
    return out;
}

bool ArchiveChoices::choose(int row, const QString &onlineDevId)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    // An empty id skips the check because clearing a row can't break exclusivity.
    if (!onlineDevId.isEmpty()) {
        bool offered = false;
        for (const OnlineCandidate &c : options(row))
            offered = offered || c.devId == onlineDevId;
        if (!offered)
            return false;
    }
    m_choices[row] = onlineDevId;
    return true;
}

QMap<QString, QString> ArchiveChoices::devMap() const
{
    QMap<QString, QString> map;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (!m_choices.at(i).isEmpty())
            map.insert(m_rows.at(i).devId, m_choices.at(i));
    }
    return map;
}

bool ArchiveChoices::anyChosen() const
{
    for (const QString &c : m_choices) {
        if (!c.isEmpty())
            return true;
    }
    return false;
}
