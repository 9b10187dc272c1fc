#pragma once

#include <QtGlobal>

// One paged list fetch (gains or mutes of one direction): a chain of requests, each starting
// where the device's last "idNext" pointed, until the count is reached. A chain whose "idNext"
// does not advance, or goes past the count, is stopped. A new chain is not begun while one is
// under way, unless the last answer is older than staleMs (the device stopped answering).
class PagedFetch
{
public:
    enum Step {
        Next,    // ask again from nextStart()
        Done,    // the whole list has arrived
        Stalled, // "idNext" did not advance or went past the count: the chain ends
        Ignored, // no chain was under way
    };

    explicit PagedFetch(qint64 staleMs = 6000)
        : m_staleMs(staleMs)
    {}

    // True when a chain may start now (it is then under way from 0).
    bool begin(qint64 nowMs);
    // One reply page: idNext is the device's next start, count the list's size.
    Step advance(int idNext, int count, qint64 nowMs);
    int nextStart() const { return m_next; }
    bool running() const { return m_running; }
    void reset() { m_running = false; }

private:
    qint64 m_staleMs;
    qint64 m_lastMs = 0;
    int m_next = 0;
    bool m_running = false;
};
