#include "sendbacklog.h"

bool SendBacklog::fits(int extraBytes) const
{
    return int(m_queue.size()) < kMaxDatagrams && m_bytes <= kMaxBytes - extraBytes;
}

bool SendBacklog::dropOldestRead()
{
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it) {
        if (it->read) {
            m_bytes -= it->data.size();
            m_queue.erase(it);
            ++m_readsDropped;
            return true;
        }
    }
    return false;
}

SendBacklog::Queued SendBacklog::push(Datagram d)
{
    const int size = d.data.size();
    if (size > kMaxBytes) {
        if (d.read)
            ++m_readsDropped;
        else
            ++m_changesRefused;
        return Queued::Refused;
    }
    while (!fits(size)) {
        if (d.read || !dropOldestRead()) {
            if (d.read)
                ++m_readsDropped;
            else
                ++m_changesRefused;
            return Queued::Refused;
        }
    }
    m_bytes += size;
    m_queue.push_back(std::move(d));
    return Queued::Yes;
}

void SendBacklog::popFront()
{
    m_bytes -= m_queue.front().data.size();
    m_queue.pop_front();
}

int SendBacklog::flush(int64_t nowMs, const std::function<Sent(const Datagram &)> &send,
                       const std::function<void(const Datagram &)> &failed)
{
    int sent = 0;
    while (!m_queue.empty()) {
        const Datagram &d = m_queue.front();
        if (d.read && nowMs - d.queuedMs > kReadLifeMs) {
            ++m_readsDropped;
            popFront();
            continue;
        }
        switch (send(d)) {
        case Sent::Done:
            ++sent;
            popFront();
            break;
        case Sent::Again:
            return sent;
        case Sent::Failed:
            failed(d);
            popFront();
            break;
        }
    }
    return sent;
}
