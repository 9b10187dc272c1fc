/*
 * Sends one user change as datagrams and reports its failure once, as the UserChange object is
 * destroyed. A failed send or refuseIfGone only sets flags, which the destructor reads, so several
 * failed datagrams still give one notice and one restore. PageReads::send keeps failures to the
 * log and remembers them in the caller's flag.
 */
#include "userchange.h"

#include "devicewindow/core/reasontomessage.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcUserChange, "tl.userchange")

} // namespace

UserChange::UserChange(Page page)
    : m_page(std::move(page))
{}

UserChange::~UserChange()
{
    // Either callback may be left empty, and calling an empty std::function would throw.
    if (m_refused && m_page.tell)
        m_page.tell(refusedMessage(m_refusedFor));
    if ((m_refused || m_unsent) && m_page.restore)
        m_page.restore();
}

bool UserChange::send(const DeviceTarget &target, quint16 port, const QByteArray &data)
{
    if (DeviceSend::send(target, port, data, m_page.owner.data()))
        return true;
    // A socket that refused it has the send path tell the user (a busy network): not twice.
    if (DeviceSend::addressOf(target) != 0) {
        m_unsent = true;
        return false;
    }
    qCWarning(lcUserChange).noquote() << target.devId << "has no address now: a change is not sent";
    m_refused = true;
    // A later refusal overwrites this, so the notice names the last device refused.
    m_refusedFor = target.devId;
    return false;
}

bool UserChange::send(const DeviceTarget &target, quint16 port, const QString &text)
{
    return send(target, port, text.toUtf8());
}

bool UserChange::refuseIfGone(const DeviceTarget &target)
{
    if (DeviceSend::addressOf(target) != 0)
        return false;
    qCWarning(lcUserChange).noquote() << target.devId << "has no address now: a change is not sent";
    m_refused = true;
    m_refusedFor = target.devId;
    return true;
}

namespace PageReads {

// loggedGone is read or written on every path, so it must not be null.
bool send(const DeviceTarget &target, quint16 port, const QString &text, bool *loggedGone, const char *who)
{
    if (DeviceSend::send(target, port, text.toUtf8())) {
        *loggedGone = false;
        return true;
    }
    if (!*loggedGone)
        qCWarning(lcUserChange).noquote() << who << ":" << target.devId << "has no address now; nothing sent";
    *loggedGone = true;
    return false;
}

} // namespace PageReads
