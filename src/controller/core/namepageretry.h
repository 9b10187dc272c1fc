#pragma once

#include <QByteArray>
#include <QList>

#include <cstdint>

// Each page of a device's channel names is asked for once the page before it is answered, so an
// answer lost on the way (a full receive buffer while every device answers at start-up) would end
// the device's names for good. The read of the page still unanswered is kept per device address
// and asked again after 2 s, then 4 s and 8 s; after that the chain ends with a log line.
// Written from whichever thread sends, read by the receive thread's tick.
class NamePageRetry
{
public:
    struct Read
    {
        QByteArray text;
        uint32_t ip = 0;
        uint16_t port = 0;
    };

    static constexpr int kFirstRetryMs = 2000;
    static constexpr int kRetries = 3;
    static constexpr int kMaxAddresses = 4096;

    // Called by sendUdp for every datagram, with its "ops": a read of a page of channel names is
    // kept.
    static void noteSent(const QString &ops, const QByteArray &datagram, uint32_t ip, uint16_t port,
                         int64_t nowMs);
    // The page read of ip was answered (the chain goes on from that answer, or has ended).
    static void answered(uint32_t ip);
    // The reads to send again now; the read given up on is logged and forgotten.
    static QList<Read> due(int64_t nowMs);
    static void forgetAddress(uint32_t ip);
    static void clear();
};
