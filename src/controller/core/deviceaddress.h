#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

// Where the registry holds each device. A device that announces itself at another address is
// the same device moved: the registry takes the new address, what was waited for at the old one
// ends, and one notice tells the windows, which send to the new address from then on (another
// device may take the old one). Runs in the GUI thread, as the registry's device events do.
class DeviceAddress : public QObject
{
    Q_OBJECT

public:
    // The one instance, created on first use.
    static DeviceAddress *instance();

    // Takes the library's current address of devId into its record when the two differ, and
    // reports the move; true when the device moved. One device per address: a registered device
    // still at the new address follows first, and while it stays there the record waits (false).
    static bool follow(const QString &devId);
    // Whether devId may take ip in the registry: no other record is there, or the one there has
    // moved away (and is followed now).
    static bool isFreeFor(uint32_t ip, const QString &devId);
    // Sends text to ip:port for the page `who` of devId (core/'s own; pages send with
    // DeviceSend, which names the device). Nothing goes while the device has no
    // address (ip 0); that is said in the log once until it has one again (*loggedGone keeps
    // it), not once per poll. False when nothing was sent.
    static bool sendText(const QString &text, uint32_t ip, quint16 port, bool *loggedGone, const char *who,
                         const QString &devId);
    // The address is devId's own now: a companion board entry of another device there ends.
    static void dropCompanionsAt(uint32_t ip, const QString &devId);
    // The registry already holds newIp for devId: the waits at oldIp end and the move is told.
    static void moved(const QString &devId, uint32_t oldIp, uint32_t newIp);

    // Where a request to devId goes at this moment, looked up as it leaves (windows keep no
    // address of their own): the device's own address, or its companion board's; 0 while the
    // registry does not hold the device, or it has no companion board.
    static uint32_t current(const QString &devId);
    static uint32_t currentCompanion(const QString &devId);

signals:
    // devId answers at newIp now; oldIp is no longer its address.
    void signal_deviceMoved(QString devId, uint32_t oldIp, uint32_t newIp);
    // devId entered the registry (again, maybe elsewhere, maybe once its address was free): what
    // is open of it looks its address up afresh.
    void signal_deviceAdded(QString devId);
    // devId's address came into question or dispute, or out of it: windows look it up again.
    void signal_addressStateChanged(QString devId);
};
