#pragma once

#include "core/unicastsender.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <mutex>

class QUdpSocket;

// The receive thread: owns the device multicast socket (9996), the SAP socket (9875) and the
// unicast socket on the chosen address, reads them in that order, hands every datagram to the
// device-manager library and then to its own handler, and runs the 20 ms tick. Every UDP
// request of the controller leaves from its unicast socket (sendUdp), so replies come back there.
class MyThread : public QThread
{
public:
    MyThread();
    ~MyThread() override;

    // Set to ask run() to end; run() also sets it when it ends.
    std::atomic<bool> stop{false};

    // The real sendUdp: one datagram to ip:port (host order) from the unicast socket, from any
    // thread; never waits. -1 when the thread is not running or stopping, has no socket, or ip is
    // 0; when a read to a device that stopped answering is held back (DestinationPacing); when
    // the system refuses it for good or it cannot wait in the backlog (logged; a change is also
    // shown to the user). A datagram the socket cannot take yet waits in a bounded backlog and
    // leaves from the receive loop as soon as it can; it counts as sent.
    int sendDatagram(const char *data, int length, uint32_t ip, uint16_t port);

    struct SendCounters
    {
        uint64_t sent = 0;           // left the socket
        uint64_t heldReads = 0;      // reads to silent destinations not sent
        uint64_t refusedBySystem = 0; // tries the system refused for a full buffer (each queued)
        uint64_t resent = 0;         // of those, sent from the backlog later
        uint64_t readsDropped = 0;   // reads the backlog gave up (bound or age)
        uint64_t changesNotSent = 0; // the user's changes given up; the user was told
        uint64_t ownNotSent = 0;     // the program's own requests other than reads given up; logged
        uint64_t failed = 0;         // refused for good (no route, too large, ...)
    };
    SendCounters sendCounters() const;
    // The user closed the box that named devices a change was not sent to: a later loss is told.
    void notSentBoxClosed();
    // What the send path gave up, told to the GUI: the user's changes to whoever made them, the
    // program's own never (from any thread).
    static void tellNotSent(const UnicastSender::NotSent &n);
    // The UDP port of the unicast socket while the loop runs, else 0.
    uint16_t unicastPort() const;

    // Points the library's sendUdp and event callback at this program's real ones.
    static void installLibraryHooks();

    static void onTick();
    static void handleUdpMcast(const char *data, int length, uint32_t senderIp, uint16_t senderPort);
    static void handleUdpSap(const char *data, int length, uint32_t senderIp, uint16_t senderPort);
    static void handleUdpUnicast(const char *data, int length, uint32_t senderIp, uint16_t senderPort);

protected:
    void run() override;

private:
    using Try = UnicastSender::Try;
    // One sendto under m_socketLock; errno kept in *error.
    Try trySendLocked(const char *data, int length, uint32_t ip, uint16_t port, int *error);
    bool socketPressedLocked() const;
    // Logs what was given up and tells the user of their changes among it (once per device).
    void report(const QList<UnicastSender::NotSent> &notSent);
    void heard(uint32_t ip, bool reply);
    // Looks up where each device with datagrams waiting is now, for the receive loop's next flush
    // only; outside m_socketLock and any caller's lock (the registry's and the accounts' locks
    // are never taken under it). Other flushes leave devices' datagrams waiting.
    void lookUpWaiting();

    // Guards the unicast socket's publication: a send uses the descriptor only under it, and
    // run() withdraws the socket under it before closing and deleting it.
    mutable std::mutex m_socketLock;
    QUdpSocket *unicastSocket = nullptr;
    qintptr m_unicastFd = -1;
    uint16_t m_unicastPort = 0;
    int m_sendBufferBytes = 0;
    UnicastSender m_sender;
    QHash<DeviceTarget, uint32_t> m_waitingAddresses; // as lookUpWaiting() found them
    std::atomic<bool> m_backlogWaiting{false};
    SendCounters m_counters;
    int64_t m_lastFailLogMs = INT64_MIN / 2;
    int64_t m_lastHeldLogMs = INT64_MIN / 2;
};

// The one receive thread, alive for the whole program.
extern MyThread *const g_myThread;

// The chosen adapter address (host order), set before the thread starts.
extern std::atomic<uint32_t> g_selectedIp;
// The address the thread is bound to; 0 when no interface holds the chosen address.
extern std::atomic<uint32_t> g_boundIp;
// Set by the main window when the device or stream lists changed; the tick clears it.
extern std::atomic<bool> g_refreshUiPending;
extern int g_uiRefreshTicks;
extern int g_devInfoTicks;
// Devices whose rows blink, with the ticks left; written from the GUI thread under the mutex.
extern QMap<QString, int> g_blinkMap;
extern QMutex g_blinkMapMutex;
// Devices kept out of the library's table, with the ticks left; receive thread only.
extern QMap<QString, int> g_holdOffMap;
// The main window's debug log view is shown: SAP texts are handed to it.
extern std::atomic<bool> g_logViewShown;
