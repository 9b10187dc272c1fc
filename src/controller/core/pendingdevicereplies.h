#pragma once

#include <QString>

#include <cstdint>

// Setter requests of the whole program still waiting for their answer, by device address and
// "ops". The reply dispatcher writes the device record from some setter replies ("setDevName",
// "setPassword", channel names, sample width) or ends a stream ("clrMcastTx"); anyone on the network can send "succ", so such a
// reply changes the record only while a request of ours to that device waits for it. The waits
// are those of PendingReplies (one answer per request, a time limit); written from the GUI
// thread when a request goes out, read from the receive thread.
class PendingDeviceReplies
{
public:
    // A request ops went to the device at ip (host order): its answer is taken within the window.
    static void expect(uint32_t ip, const QString &ops);
    // Whether a reply ops from ip answers a request of ours; true ends the wait for one request.
    static bool take(uint32_t ip, const QString &ops);
    // The reply names of the requests waited for here: a datagram of another name is not noted.
    static bool isWaitedFor(const QString &ops);
    // Called by sendUdp for every datagram: notes it when it is a request of the names above.
    static void noteSent(const QByteArray &datagram, uint32_t ip);
    static void clear();
};
