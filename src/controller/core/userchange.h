#pragma once

#include "core/devicesend.h"

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <functional>

// One change a user makes on a page, sent to its device by id. When any datagram of it cannot
// leave (the device has no address now, or it is in question), the page says so once for the
// whole change, on itself, and its controls show the device's value again: what the page holds
// of the device is not touched until the device answers. Told and restored as the change ends
// (when the object goes). One that left and is not answered is told later the same way, through
// the page's owner (UnansweredChanges, ChangeAnswerWatch).
class UserChange
{
public:
    struct Page
    {
        std::function<void(const QString &text)> tell; // the notice, on the page
        std::function<void()> restore;                 // the controls show the device's value
        // The page itself: a datagram given up later (it waited for a busy network) is told over
        // its window, and its slot_changeNotSent(QString devId), when it has one, is called.
        QPointer<QObject> owner = nullptr;
    };

    explicit UserChange(Page page);
    ~UserChange();
    UserChange(const UserChange &) = delete;
    UserChange &operator=(const UserChange &) = delete;

    // One datagram of the change; false when nothing left. With no address for it the change is
    // refused; refused by the socket, the send path tells the user and the page only restores.
    bool send(const DeviceTarget &target, quint16 port, const QByteArray &data);
    bool send(const DeviceTarget &target, quint16 port, const QString &text);
    // For a change that leaves another way (the main window's request path): refused, and true,
    // when the device has no address to send it to now.
    bool refuseIfGone(const DeviceTarget &target);
    bool refused() const { return m_refused; }

private:
    Page m_page;
    bool m_refused = false; // told and restored
    QString m_refusedFor;   // the device it was refused for
    bool m_unsent = false;  // restored only
};

// The page's own reads: never told to the user. One that cannot leave is logged once until one
// goes again (*loggedGone keeps it), not once per poll.
namespace PageReads {
bool send(const DeviceTarget &target, quint16 port, const QString &text, bool *loggedGone, const char *who);
}
