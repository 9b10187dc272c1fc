#pragma once

#include <QHostAddress>
#include <QString>

#include <cstdint>

// One blocking request and answer over UDP, on a socket of its own (never the receive
// thread's). Used where a tool page must have the answer before it goes on.
namespace UdpRequestSync {

constexpr int kDefaultTimeoutMs = 2000;
constexpr int kMaxReplyBytes = 2047;

extern const char kSendFail[];    // "ERR:Send Fail"
extern const char kNoReturn[];    // "ERR:No Return With 2000ms"
extern const char kReadFail[];    // "ERR:Server No Return Msg."
extern const char kErrorPrefix[]; // "ERR:"

// True for the failure texts above.
bool isError(const QString &reply);

// For tests: while one lives, a request whose wait for its answer runs out stays unanswered
// until the last one ends (an answer still ends it at once), so that the test, not the clock,
// decides when an unanswered request is given up.
class HeldAnswerWaits
{
public:
    HeldAnswerWaits();
    ~HeldAnswerWaits();
    HeldAnswerWaits(const HeldAnswerWaits &) = delete;
    HeldAnswerWaits &operator=(const HeldAnswerWaits &) = delete;

    static bool active();
};

} // namespace UdpRequestSync

// Sends the UTF-8 text as one datagram to ip:port (ip in host order) from a socket bound to
// localAddress, then waits until timeoutMs for an answer from ip. Datagrams of any other sender
// are dropped and the wait goes on. Returns the answer (at most 2047 bytes, up to its first
// zero byte, as UTF-8) or one of the "ERR:" texts. Address 0 is refused without sending.
// Blocks the calling thread and processes no events.
QString sendUdpRequestSync(const QString &text, uint32_t ip, quint16 port,
                           const QHostAddress &localAddress = QHostAddress(QHostAddress::AnyIPv4),
                           int timeoutMs = UdpRequestSync::kDefaultTimeoutMs);
