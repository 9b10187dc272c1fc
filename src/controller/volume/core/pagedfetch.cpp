/*
 * Holds one chain's state between replies: begin() opens it, advance() moves its start or closes
 * it.
 */
#include "pagedfetch.h"

bool PagedFetch::begin(qint64 nowMs)
{
    if (m_running && nowMs - m_lastMs < m_staleMs)
        return false;
    m_running = true;
    m_next = 0;
    m_lastMs = nowMs;
    return true;
}

PagedFetch::Step PagedFetch::advance(int idNext, int count, qint64 nowMs)
{
    if (!m_running)
        return Ignored;
    m_lastMs = nowMs;
    // Tested first, so an empty list, 0 of 0, ends as Done and not as Stalled.
    if (idNext == count) {
        m_running = false;
        return Done;
    }
    if (idNext <= m_next || idNext > count) {
        m_running = false;
        return Stalled;
    }
    m_next = idNext;
    return Next;
}
