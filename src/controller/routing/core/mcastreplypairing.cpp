/*
 * Tracks multicast create and delete requests until their replies arrive, and decides when the
 * device's table must be read again. Requests enter through addCreation and addDeletion and leave
 * by a reply, by expire or by endWaits; whatever cannot be paired moves to m_undecided and sets
 * m_wanted. The caller then polls shouldAskReread, reports the read with rereadAsked and
 * rereadDone, and lets decideCreations sort the undecided ones. Confirmed changes are kept apart
 * in m_confirmed and laid over older reads by applyConfirmed.
 */
#include "mcastreplypairing.h"

#include "mcaststreamrules.h"

#include <algorithm>
#include <climits>

McastReplyPairing::McastReplyPairing(qint64 limitMs, qint64 lateMs)
{
    setLimits(limitMs, lateMs);
}

void McastReplyPairing::setLimits(qint64 limitMs, qint64 lateMs)
{
    // The limit is at least 1 ms and the late window at least 0. Deletions share the creations'
    // limit.
    m_limitMs = std::max<qint64>(1, limitMs);
    m_lateMs = std::max<qint64>(0, lateMs);
    m_deletes.setLimitMs(m_limitMs);
}

void McastReplyPairing::addCreation(const Creation &c)
{
    m_creates.append(c);
    // A read already asked for may miss this request, so rereadDone will want another one.
    if (m_asked)
        m_sentWhileAsked = true;
}

void McastReplyPairing::addDeletion(const QString &dstIp, int row, qint64 sentMs)
{
    m_deletes.add(dstIp, row, sentMs);
    if (m_asked)
        m_sentWhileAsked = true;
}

PendingDeletes::Outcome McastReplyPairing::withdrawDeletion(const QString &dstIp)
{
    return m_deletes.withdraw(dstIp);
}

void McastReplyPairing::forgetLate(qint64 nowMs)
{
    m_lateDeletes.erase(
        std::remove_if(m_lateDeletes.begin(), m_lateDeletes.end(),
                       [&](const QPair<QString, qint64> &e) { return nowMs - e.second >= m_lateMs; }),
        m_lateDeletes.end());
}

// Pairs only when one creation waits and none is owed an answer. Otherwise all waiting creations
// become undecided together and this reply uses up one owed answer.
McastReplyPairing::Pairing McastReplyPairing::answerCreate(qint64 nowMs, Creation *paired, bool succ,
                                                           const QString &reason)
{
    forgetLate(nowMs);
    if (m_creates.size() == 1 && m_owedCreates == 0) {
        *paired = m_creates.takeFirst();
        return Pairing::Paired;
    }
    if (m_creates.isEmpty() && m_owedCreates == 0)
        return Pairing::NotOurs;
    // A refusal of one told missing without a reason is told, unless another creation waits:
    // the user would take it for that one's.
    if (m_creates.isEmpty())
        m_undecided += m_missingOwed;
    m_missingOwed.clear();
    // Any of them may be the one answering, so none of them can be paired any more: what the
    // device made of them is told once the table has been read again.
    m_owedCreates += int(m_creates.size()) - 1;
    m_undecided += m_creates;
    m_creates.clear();
    // It may be the answer of one whose outcome was unknown: the next read tells them again.
    m_undecided += m_unknown;
    m_unknown.clear();
    // A later success does not clear an earlier reason; decideCreations uses it and then clears
    // it.
    if (!succ)
        m_failReason = reason;
    m_wanted = true;
    return Pairing::Unsure;
}

McastReplyPairing::Pairing McastReplyPairing::answerDelete(const QString &dstIp, bool succ, qint64 nowMs,
                                                           PendingDeletes::Outcome *outcome)
{
    forgetLate(nowMs);
    bool late = false;
    // One reply removes at most one late entry, so a group that timed out twice keeps the other.
    for (int i = 0; i < m_lateDeletes.size() && !late; ++i) {
        if (m_lateDeletes.at(i).first == dstIp) {
            m_lateDeletes.removeAt(i);
            late = true;
        }
    }
    // An earlier deletion of this group timed out: the reply may be its answer, so what the
    // device holds is read again once the batch has settled.
    if (late)
        m_wanted = true;
    *outcome = m_deletes.answer(dstIp, succ);
    if (*outcome != PendingDeletes::NotPending)
        return Pairing::Paired;
    return late ? Pairing::Unsure : Pairing::NotOurs;
}

McastReplyPairing::Expired McastReplyPairing::expire(qint64 nowMs)
{
    forgetLate(nowMs);
    Expired out;
    // The index advances only when nothing is taken out, since takeAt moves the next creation into
    // place. With a limit of 5000, one sent at 1000 expires at exactly 6000.
    for (int i = 0; i < m_creates.size();) {
        if (nowMs - m_creates.at(i).sentMs >= m_limitMs) {
            out.creations << m_creates.at(i);
            m_undecided << m_creates.takeAt(i);
            if (m_owedCreates < INT_MAX)
                ++m_owedCreates;
        } else {
            ++i;
        }
    }
    QStringList ips;
    out.deleteOutcome = m_deletes.expire(nowMs, &out.deletions, &ips);
    for (const QString &ip : ips)
        m_lateDeletes.append({ip, nowMs});
    if (!out.creations.isEmpty() || out.deletions > 0)
        m_wanted = true;
    return out;
}

qint64 McastReplyPairing::msUntilExpiry(qint64 nowMs) const
{
    qint64 left = m_deletes.msUntilExpiry(nowMs);
    for (const Creation &c : m_creates) {
        const qint64 ms = std::max<qint64>(0, c.sentMs + m_limitMs - nowMs);
        // A negative left means nothing waits so far, so the first creation replaces it instead of
        // being compared with it.
        left = left < 0 ? ms : std::min(left, ms);
    }
    return left;
}

bool McastReplyPairing::shouldAskReread() const
{
    return m_wanted && !m_asked && m_creates.isEmpty() && m_deletes.isEmpty();
}

// Clearing m_wanted here lets anything unsure that turns up during the read ask for another one.
void McastReplyPairing::rereadAsked()
{
    m_asked = true;
    m_wanted = false;
    m_sentWhileAsked = false;
}

// On false m_wanted is set again, so shouldAskReread can start the next read once no request
// waits.
bool McastReplyPairing::rereadDone()
{
    m_asked = false;
    if (m_sentWhileAsked) {
        m_sentWhileAsked = false;
        m_wanted = true;
        return false;
    }
    return true;
}

McastReplyPairing::Verdict McastReplyPairing::decideCreations(const QList<StreamTables::McastTxEntry> &read)
{
    Verdict out;
    for (const Creation &c : qAsConst(m_undecided)) {
        bool groupHeld = false;
        bool same = false;
        for (const StreamTables::McastTxEntry &e : read) {
            if (e.group != c.entry.group)
                continue;
            groupHeld = true;
            same = same || e.sameStream(c.entry);
        }
        // A matching stream counts as made only if its group was not listed before the request.
        // With a fail reason in hand everything else is missing; without one, a group that is held
        // leaves the creation unknown.
        if (same && !c.groupHeldBefore)
            out.made << c;
        else if (!groupHeld || !m_failReason.isEmpty())
            out.missing << c;
        else
            out.unknown << c;
    }
    if (!out.missing.isEmpty())
        out.failReason = m_failReason;
    m_undecided.clear();
    m_failReason.clear();
    // While answers are owed, unknown creations, and missing ones told without a reason, are kept
    // for answerCreate to put back into m_undecided. Each list drops its oldest beyond
    // kMaxUnknown. With nothing owed no answer can reopen them, so both are emptied.
    if (m_owedCreates > 0) {
        m_unknown += out.unknown;
        while (m_unknown.size() > kMaxUnknown)
            m_unknown.removeFirst();
        if (out.failReason.isEmpty()) {
            m_missingOwed += out.missing;
            while (m_missingOwed.size() > kMaxUnknown)
                m_missingOwed.removeFirst();
        }
    } else {
        m_unknown.clear();
        m_missingOwed.clear();
    }
    return out;
}

void McastReplyPairing::creationConfirmed(const Creation &c, qint64 nowMs)
{
    Confirmed x;
    x.mark = m_sentMark;
    // A group address that does not parse leaves the confirmed list as it was.
    if (!McastStreamRules::parseDotted(c.groupIp, &x.group))
        return;
    x.created = true;
    x.creation = c;
    x.atMs = nowMs;
    // The latest word on a group replaces the earlier one.
    m_confirmed.erase(std::remove_if(m_confirmed.begin(), m_confirmed.end(),
                                     [&](const Confirmed &e) { return e.group == x.group; }),
                      m_confirmed.end());
    m_confirmed.append(x);
}

// Replaces whatever was confirmed for the group, so a creation followed by a deletion leaves only
// the deletion. created keeps its default of false, which is what marks the entry as a deletion.
void McastReplyPairing::deletionConfirmed(quint32 group, qint64 nowMs)
{
    m_confirmed.erase(std::remove_if(m_confirmed.begin(), m_confirmed.end(),
                                     [&](const Confirmed &e) { return e.group == group; }),
                      m_confirmed.end());
    Confirmed x;
    x.group = group;
    x.atMs = nowMs;
    x.mark = m_sentMark;
    m_confirmed.append(x);
}

McastReplyPairing::Overlay McastReplyPairing::applyConfirmed(const QList<quint32> &groupsRead, int storedMark,
                                                             qint64 nowMs)
{
    Overlay out;
    for (int i = 0; i < m_confirmed.size();) {
        const Confirmed &x = m_confirmed.at(i);
        // The device answers in order: once a read shows the change, no earlier answer follows.
        // A read begun after the request went out holds the device's table since the change.
        const bool shown = groupsRead.contains(x.group) == x.created;
        // The unsigned difference keeps the order right when the mark wraps round. A stored mark
        // of 8 against 7 gives 1 and settles the change; 7 against 7 gives 0 and does not.
        const bool readSince = int(unsigned(storedMark) - unsigned(x.mark)) > 0;
        if (shown || readSince || nowMs - x.atMs >= m_holdMs) {
            m_confirmed.removeAt(i);
            // x refers into the list and is invalid after removeAt, so the loop moves on without
            // touching it or advancing i.
            continue;
        }
        if (x.created)
            out.added << x.creation;
        else
            out.hidden << x.group;
        out.readAgain = true;
        ++i;
    }
    if (out.readAgain)
        m_wanted = true;
    return out;
}

// Confirmed changes are not counted as waiting, so they can still be held while this returns true.
bool McastReplyPairing::isIdle() const
{
    return m_creates.isEmpty() && m_deletes.isEmpty() && m_owedCreates == 0 && m_undecided.isEmpty() &&
           m_lateDeletes.isEmpty() && !m_wanted && !m_asked;
}

// Leaves m_confirmed, the limits and the sent mark alone, so applyConfirmed goes on working across
// the break.
void McastReplyPairing::endWaits()
{
    m_creates.clear();
    m_owedCreates = 0;
    m_undecided.clear();
    m_unknown.clear();
    m_missingOwed.clear();
    m_failReason.clear();
    m_deletes.clear();
    m_lateDeletes.clear();
    m_wanted = false;
    m_asked = false;
    m_sentWhileAsked = false;
}

// In the order sent; a group with two waiting creations appears twice.
QStringList McastReplyPairing::pendingCreateGroups() const
{
    QStringList out;
    for (const Creation &c : m_creates)
        out << c.groupIp;
    return out;
}
