/*
 * Keeps one device's unanswered channel-name page reads, together with the renames that can make a
 * page's names out of date. What was sent comes in through readSent and renameSent, and answers
 * through pageAnswered and renameAnswered. The regular call to due hands back reads to send again.
 * Staleness is decided by comparing the seq values of reads and renames, so the caller must number
 * both from one counter that rises in sending order. Nothing here takes a lock, so the caller has
 * to keep calls from overlapping.
 */
#include "namepageaccount.h"

#include <QHostAddress>
#include <QLoggingCategory>

#include <algorithm>
#include <limits>

namespace {

Q_LOGGING_CATEGORY(lcNamePages, "tl.reply")

// In the order the chain reads them, each with its renames.
const char *const kNamePageReads[NamePageAccount::kLists] = {"getAllChNameRx", "getAllChNameTx", "getAllPhyChNameTx",
                                                     "getAllPhyChNameRx"};
// The position is the list number for reads and renames alike, so both tables must keep the same
// order: entry 2 pairs setPhyChNameTx with getAllPhyChNameTx.
const char *const kNamePageRenames[NamePageAccount::kLists] = {"setChNameRx", "setChNameTx", "setPhyChNameTx",
                                                       "setPhyChNameRx"};

int namePageListIn(const char *const (&names)[NamePageAccount::kLists], const QString &ops)
{
    for (int i = 0; i < NamePageAccount::kLists; ++i) {
        if (ops == QLatin1String(names[i]))
            return i;
    }
    return -1;
}

// Lets callers pass on the -1 of listOfRead or listOfRename without indexing outside m_lists.
bool isNamePageList(int list)
{
    return list >= 0 && list < NamePageAccount::kLists;
}

QString namePageIpText(uint32_t ip)
{
    return QHostAddress(ip).toString();
}

} // namespace

int NamePageAccount::listOfRead(const QString &ops)
{
    return namePageListIn(kNamePageReads, ops);
}

int NamePageAccount::listOfRename(const QString &ops)
{
    return namePageListIn(kNamePageRenames, ops);
}

void NamePageAccount::readSent(int list, const QByteArray &datagram, uint16_t port, int idStart, quint64 seq,
                               int64_t nowMs)
{
    if (!isNamePageList(list))
        return;
    List &l = m_lists[list];
    // The read sent again keeps the time it first left: its answer may be the first one's.
    if (!l.reads.contains(idStart)) {
        // Gives up the read that left first. Should its answer still come, take() in pageAnswered
        // yields 0 for it, so each rename still kept counts as newer than that page.
        if (l.reads.size() >= kMaxReadsPerList) {
            const auto oldest = std::min_element(l.reads.begin(), l.reads.end());
            l.reads.erase(oldest);
        }
        l.reads.insert(idStart, seq);
    }
    Retry &r = l.retry;
    // Keeps tries and dueMs when a read from due() is reported here again; starting over would
    // reset the backoff on each resend and it would never end. A resting read does start over,
    // with rounds back at 0.
    if (r.active && !r.resting && r.text == datagram && r.port == port)
        return;
    r = Retry();
    r.text = QByteArray(datagram.constData(), datagram.size()); // a copy: the caller's bytes go
    r.port = port;
    r.idStart = idStart;
    r.dueMs = nowMs + kFirstRetryMs;
    r.active = true;
}

void NamePageAccount::renameSent(int list, int channel, quint64 seq)
{
    if (!isNamePageList(list))
        return;
    List &l = m_lists[list];
    // Only a page read already on its way can tell a name from before the rename.
    if (l.reads.isEmpty())
        return;
    auto it = l.renames.find(channel);
    if (it == l.renames.end()) {
        if (l.renames.size() >= kMaxChangesPerList) {
            // Pruning is put off until the table is full, as it walks the whole list. A rename
            // turned away below is not tracked, so a page's name for that channel is then shown as
            // it comes.
            prune(l);
            if (l.renames.size() >= kMaxChangesPerList)
                return; // only a flood of renames of channels no device has
        }
        it = l.renames.insert(channel, Rename());
    }
    // Only the newest rename counts for staleness: with renames at 5 and 9 and a read at 7, the
    // page is stale because 9 is above 7.
    it->seq = seq;
    it->outstanding = std::min(it->outstanding + 1, kMaxChangesPerList);
}

QVector<int> NamePageAccount::pageAnswered(int list, int idStart, const QVector<int> &channels)
{
    QVector<int> stale;
    if (!isNamePageList(list))
        return stale;
    List &l = m_lists[list];
    // A read no longer remembered counts as the oldest.
    const quint64 readSeq = l.reads.take(idStart);
    // Only the page being waited for ends the wait. If the retry holds the page from 33, a late
    // answer to the page from 1 leaves it running.
    if (l.retry.active && l.retry.idStart == idStart)
        l.retry.active = false;
    if (!l.renames.isEmpty()) {
        for (const int channel : channels) {
            const auto it = l.renames.find(channel);
            // The page's name stands if the channel has no rename, if its newest rename left
            // before the read, or if its renames were all refused.
            if (it == l.renames.end() || it->seq <= readSeq || (it->outstanding == 0 && !it->taken))
                continue;
            stale.append(channel);
            // A rename already taken has told the name in its own answer. Otherwise the name
            // passed over here may turn out to be the right one, and renameAnswered has to ask for
            // it again.
            if (!it->taken)
                it->readAgain = true;
        }
    }
    prune(l);
    return stale;
}

bool NamePageAccount::renameAnswered(int list, int channel, bool succeeded)
{
    if (!isNamePageList(list))
        return false;
    List &l = m_lists[list];
    const auto it = l.renames.find(channel);
    if (it == l.renames.end())
        return false;
    // A repeated answer must not push the count below zero, or a later rename would look answered
    // while still open.
    it->outstanding = std::max(0, it->outstanding - 1);
    it->taken = it->taken || succeeded;
    // The decision waits for the last open rename. With two open, a first refusal returns false; a
    // second refusal then returns true, while a success returns false.
    if (!it->readAgain || it->outstanding > 0)
        return false;
    // Cleared before prune(), which keeps entries that have the flag set.
    it->readAgain = false;
    const bool readAgain = !it->taken;
    prune(l);
    return readAgain;
}

void NamePageAccount::heard()
{
    for (List &l : m_lists) {
        // Answers that come before the rest begins do not count, since due() also clears the flag
        // when it starts a rest.
        if (l.retry.active && l.retry.resting)
            l.retry.heard = true;
    }
}

void NamePageAccount::takeRetries(const NamePageAccount &other)
{
    for (int i = 0; i < kLists; ++i) {
        const Retry &r = other.m_lists[i].retry;
        // A wait already running here wins. The copy brings its due time, tries and rounds along,
        // so moving does not grant the read a fresh set of retries.
        if (r.active && !m_lists[i].retry.active)
            m_lists[i].retry = r;
    }
}

void NamePageAccount::due(int64_t nowMs, uint32_t ip, QList<Read> &reads)
{
    for (List &l : m_lists) {
        Retry &r = l.retry;
        if (!r.active)
            continue;
        if (r.resting) {
            // Both conditions must hold, but in either order: a device heard 5 s into the rest is
            // asked at the first call after 30 s.
            if (!r.heard || nowMs - r.restingSince < kRestMs)
                continue;
            // Resting ends before the read is handed out, so that readSent sees a running round
            // and keeps the round count. This send is not counted as a try, so the full set of
            // retries follows it.
            r.resting = false;
            r.heard = false;
            r.tries = 0;
            ++r.rounds;
            r.dueMs = nowMs + kFirstRetryMs;
            qCInfo(lcNamePages).noquote() << "channel names of" << namePageIpText(ip) << "asked again now that it is heard:"
                                          << r.text;
            reads.append(Read{r.text, ip, r.port});
            continue;
        }
        if (r.dueMs > nowMs)
            continue;
        if (r.tries >= kRetries) {
            // rounds starts at 0 and counts only restarts, so the read gets its first round and
            // three more before it is dropped.
            if (r.rounds >= kRounds) {
                qCWarning(lcNamePages).noquote() << "channel names of" << namePageIpText(ip) << "not answered after"
                                                 << kRounds + 1 << "rounds of" << kRetries
                                                 << "retries, given up:" << r.text;
                r.active = false;
            } else {
                qCWarning(lcNamePages).noquote() << "channel names of" << namePageIpText(ip) << "not answered after"
                                                 << kRetries << "retries, asked again once it is heard:" << r.text;
                r.resting = true;
                r.restingSince = nowMs;
                r.heard = false;
            }
            continue;
        }
        ++r.tries;
        // The shift uses the raised count. A read sent at 0 s goes again at 2, 6 and 14 s, and the
        // last wait of 16 s leaves time for an answer before the round ends at 30 s.
        r.dueMs = nowMs + (int64_t(kFirstRetryMs) << r.tries);
        reads.append(Read{r.text, ip, r.port});
    }
}

bool NamePageAccount::waiting() const
{
    return std::any_of(std::begin(m_lists), std::end(m_lists), [](const List &l) { return l.retry.active; });
}

bool NamePageAccount::isEmpty() const
{
    return std::all_of(std::begin(m_lists), std::end(m_lists), [](const List &l) {
        return !l.retry.active && l.reads.isEmpty() && l.renames.isEmpty();
    });
}

// Renames matter only to page reads that left before them, and to a read again owed.
void NamePageAccount::prune(List &l)
{
    if (l.renames.isEmpty())
        return;
    // With no read open the limit is the highest possible number, so each rename goes unless a
    // read again is owed. With reads at 5 and 9, a rename at 7 stays until read 5 is answered.
    const quint64 oldestRead =
        l.reads.isEmpty() ? std::numeric_limits<quint64>::max() : *std::min_element(l.reads.cbegin(), l.reads.cend());
    for (auto it = l.renames.begin(); it != l.renames.end();)
        it = !it->readAgain && it->seq <= oldestRead ? l.renames.erase(it) : std::next(it);
}
