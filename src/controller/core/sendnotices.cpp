/*
 * Decides which unsent datagrams the user hears of, using a per-thread mark for the program's own
 * sends.
 */
#include "sendnotices.h"

namespace {

thread_local bool t_own = false;

} // namespace

OwnSends::OwnSends()
    : m_outer(t_own)
{
    t_own = true;
}

OwnSends::~OwnSends()
{
    // Restoring the saved value, not false, keeps an enclosing scope active.
    t_own = m_outer;
}

bool OwnSends::active()
{
    return t_own;
}

bool SendNotices::notSent(uint32_t ip, bool read, bool own)
{
    if (read || own || m_named.contains(ip))
        return false;
    if (m_named.size() >= kMaxNamed)
        m_named.clear();
    m_named.insert(ip);
    return true;
}
