/*
 * Decides whether a read may leave for a destination, from how long that destination has left
 * datagrams unanswered. noteSent() opens a wait with the first datagram, admitRead() judges reads
 * by the age of that wait, and heard() closes it and measures the answer time that sets the
 * allowance. Times come from the caller and must share one clock.
 */
#include "destinationpacing.h"

#include "pvo_lib/flatjson.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcPacing, "tl.sends")

QString dotted(uint32_t ip)
{
    // The highest byte comes first: 0xC0A80001 gives 192.168.0.1.
    return QStringLiteral("%1.%2.%3.%4").arg(ip >> 24).arg((ip >> 16) & 0xff).arg((ip >> 8) & 0xff).arg(ip & 0xff);
}

bool isReadName(const QByteArray &ops)
{
    return ops.startsWith("get");
}

} // namespace

bool DestinationPacing::isRead(const char *data, int length)
{
    if (!data || length <= 0)
        return false;
    FlatJson flat;
    if (flat.parse(data, length))
        return isReadName(flat.string("ops"));
    // Wraps the caller's bytes without a copy, so it must not outlive this call.
    const QByteArray text = QByteArray::fromRawData(data, length);
    // Nested requests are changes (configurations, batches); only a read needs the full parse.
    if (!text.contains("\"get"))
        return false;
    const QJsonObject o = QJsonDocument::fromJson(text).object();
    return isReadName(o.value(QLatin1String("ops")).toString().toUtf8());
}

DestinationPacing::Verdict DestinationPacing::admitRead(uint32_t ip, int64_t nowMs, bool pressed)
{
    const auto it = m_waiting.find(ip);
    if (it == m_waiting.end())
        return Verdict::Send;
    Waiting &w = it.value();
    const int64_t quietMs = nowMs - w.sinceMs;
    const int64_t allowanceMs = answerAllowanceMs(ip);
    Verdict verdict = Verdict::Send;
    // With a measured answer time of 300 ms the allowance is 600 ms: reads are held from 600 ms on
    // under pressure, otherwise they pass freely up to 1000 ms. With 800 ms measured, both limits
    // are 1600 ms.
    if (quietMs < std::max(kSilentAfterMs, allowanceMs)) {
        if (pressed && quietMs >= allowanceMs)
            verdict = Verdict::Hold;
    } else if (pressed || nowMs < w.nextReadMs) {
        // A held read leaves gapMs and nextReadMs alone, so only reads let through lengthen the
        // gap.
        verdict = Verdict::Hold;
    } else {
        if (w.gapMs == 0)
            qCInfo(lcPacing).noquote() << dotted(ip) << "has not answered for" << quietMs
                                       << "ms: its reads are sent less often until it answers or announces";
        // Successive paced reads set gaps of 1, 2, 4, 8 and then 16 seconds, where it stays.
        w.gapMs = w.gapMs == 0 ? kFirstGapMs : std::min(w.gapMs * 2, kLongestGapMs);
        w.nextReadMs = nowMs + w.gapMs;
    }
    if (verdict == Verdict::Hold) {
        ++m_heldTotal;
        ++m_heldSinceLog;
    }
    return verdict;
}

void DestinationPacing::noteSent(uint32_t ip, int64_t nowMs)
{
    const auto it = m_waiting.find(ip);
    if (it != m_waiting.end()) {
        // sinceMs keeps the time of the first unanswered datagram; moving it with each send would
        // keep a polled device from ever counting as silent.
        it->lastSentMs = nowMs;
        return;
    }
    if (m_waiting.size() >= kMaxTracked) {
        if (!m_fullLogged)
            qCWarning(lcPacing) << "more than" << kMaxTracked
                                << "destinations wait for an answer; further ones are not paced";
        m_fullLogged = true;
        return;
    }
    Waiting w;
    w.sinceMs = nowMs;
    w.lastSentMs = nowMs;
    w.nextReadMs = nowMs;
    m_waiting.insert(ip, w);
}

void DestinationPacing::heard(uint32_t ip, int64_t nowMs)
{
    // A new address in a full table empties it, so the other destinations fall back to the default
    // allowance until measured again.
    if (!m_heard.contains(ip) && m_heard.size() >= kMaxTracked)
        m_heard.clear();
    // Creates the record even when nothing waited: an announcement alone makes wasHeard() true
    // while hasAnswered() stays false.
    Heard &h = m_heard[ip];
    const auto it = m_waiting.find(ip);
    if (it == m_waiting.end())
        return;
    // A wait longer than any answer takes ended with the device's return, not with an answer.
    const int64_t tookMs = nowMs - it.value().sinceMs;
    // A shorter time replaces a longer one only once that is over 30 seconds old: 120 ms measured
    // soon after 300 ms leaves 300 ms and its date in place.
    if (tookMs >= 0 && tookMs <= kLongestAnswerMs &&
        (tookMs >= h.answerMs || nowMs - h.measuredMs > kAnswerMemoryMs)) {
        h.answerMs = tookMs;
        h.measuredMs = nowMs;
    }
    if (it.value().gapMs != 0)
        qCInfo(lcPacing).noquote() << dotted(ip) << "answers again";
    // Dropping the wait also drops its gap, so the next read goes at once.
    m_waiting.erase(it);
    m_fullLogged = false;
}

bool DestinationPacing::isSilent(uint32_t ip, int64_t nowMs) const
{
    const auto it = m_waiting.constFind(ip);
    // The same limit as in admitRead(), so a destination counts as silent from the moment its
    // reads are paced.
    return it != m_waiting.constEnd() &&
           nowMs - it.value().sinceMs >= std::max(kSilentAfterMs, answerAllowanceMs(ip));
}

bool DestinationPacing::hasAnswered(uint32_t ip) const
{
    const auto it = m_heard.constFind(ip);
    return it != m_heard.constEnd() && it.value().answerMs >= 0;
}

int64_t DestinationPacing::answerAllowanceMs(uint32_t ip) const
{
    const auto it = m_heard.constFind(ip);
    if (it == m_heard.constEnd() || it.value().answerMs < 0)
        return kSlowAnswerMs;
    // Measured times of 30, 300 and 3000 ms give allowances of 100, 600 and 4000 ms.
    return std::min(kLongestAnswerMs, std::max(kSlowAnswerMs, 2 * it.value().answerMs));
}

bool DestinationPacing::answers(uint32_t ip, int64_t nowMs) const
{
    const auto it = m_waiting.constFind(ip);
    return it == m_waiting.constEnd() || nowMs - it.value().sinceMs < answerAllowanceMs(ip);
}

uint64_t DestinationPacing::takeHeldSinceLog()
{
    // Resets only this count; heldTotal() goes on growing.
    const uint64_t n = m_heldSinceLog;
    m_heldSinceLog = 0;
    return n;
}
