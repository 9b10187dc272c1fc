/*
 * Keeps one hash entry per window and text: open adds it or counts a repeat in it, close removes
 * it.
 */
#include "replyboxledger.h"

bool ReplyBoxLedger::open(quintptr window, const QString &text)
{
    const auto key = qMakePair(window, text);
    const auto it = m_open.find(key);
    if (it != m_open.end()) {
        ++it.value();
        return false;
    }
    // The box shown is no repeat: three opens in a row leave 2.
    m_open.insert(key, 0);
    return true;
}

int ReplyBoxLedger::close(quintptr window, const QString &text)
{
    // Gives 0 both for a box without repeats and for one not open.
    return m_open.take(qMakePair(window, text));
}

bool ReplyBoxLedger::isOpen(quintptr window, const QString &text) const
{
    return m_open.contains(qMakePair(window, text));
}

int ReplyBoxLedger::repeats(quintptr window, const QString &text) const
{
    return m_open.value(qMakePair(window, text));
}

ReplyBoxLedger &ReplyBoxLedger::instance()
{
    static ReplyBoxLedger ledger;
    return ledger;
}
