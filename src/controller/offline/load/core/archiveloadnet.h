#pragma once

// The archive load job's world on the real network: the device library, the registry and sockets
// of its own (never the receive thread's). Reports go to the callbacks, which the dialog turns into
// queued signals.

#include "app/jobcancel.h"
#include "core/devicesend.h"
#include "dsp/defaultconfig/core/tcprequestsync.h"
#include "offline/load/core/archiveloadjob.h"

#include <functional>

namespace ArchiveLoadNet {

constexpr int kTcpConnectMs = 3000;
constexpr int kTcpDeadlineMs = 10000;
constexpr quint16 kDspPort = 8999;

// An exchange ended because the device left the address it went to.
constexpr const char *kMovedText = kDspLinkMovedText;

// How often a wait for a device looks at its cancel.
constexpr int kCancelSliceMs = 50;

// One datagram to ip:port from a fresh socket and the first answer that accept() takes (sender
// address in host order, answer text up to its first zero byte), within timeoutMs. Returns it or
// an "ERR:" text; ip 0 is refused. A cancel ends the wait within kCancelSliceMs.
QString udpExchange(const QString &text, uint32_t ip, quint16 port, int timeoutMs,
                    const std::function<bool(uint32_t sender, const QString &answer)> &accept,
                    const JobCancel *cancel = nullptr);
// udpExchange to where the board is as the datagram leaves (an "ERR:" text when it has no
// address); an answer from there counts only while the board still holds the address, one from
// alsoFrom always, and with namedDevId set one from any sender whose answer names that device.
QString deviceExchange(const QString &text, const DeviceTarget &to, quint16 port, int timeoutMs,
                       const JobCancel *cancel, const QList<uint32_t> &alsoFrom = {},
                       const QString &namedDevId = QString());
// One framed request and its answer on a fresh TCP connection; the whole exchange ends after
// deadlineMs, an announced length over 16 MB is refused. An "ERR:" text on failure. A cancel ends
// the wait within kCancelSliceMs.
// holds: asked once connected, before the request is written; false ends the exchange there.
QString tcpExchange(const QString &text, uint32_t ip, quint16 port = kDspPort, int connectMs = kTcpConnectMs,
                    int deadlineMs = kTcpDeadlineMs, const JobCancel *cancel = nullptr,
                    const std::function<bool()> &holds = nullptr);

} // namespace ArchiveLoadNet

class ArchiveLoadNetEnv : public ArchiveLoadEnv
{
public:
    // devices: the copies the job reads, by archived devId. cancel: set by the job's owner; every
    // wait ends soon after it.
    explicit ArchiveLoadNetEnv(ArchivedDevices devices, JobCancel::Ptr cancel = JobCancel::make());

    std::function<void()> onClearLog;
    std::function<void(int)> onMaxProgress;
    std::function<void()> onProgress;
    std::function<void(const QString &, bool)> onLine;

    const ArchivedDevice *archived(const QString &devId) override;
    bool target(const QString &onlineDevId, LoadTarget *out) override;
    bool registryKnows(const QString &devId) override;
    bool announcedStream(uint32_t group, s_sdp *out) override;
    uint32_t addressOf(const DeviceTarget &to) override;
    QString udp(const QString &text, const DeviceTarget &to, quint16 port, int timeoutMs,
                const QList<uint32_t> &alsoFrom, const QString &namedDevId) override;
    QString tcp(const QString &text, const DeviceTarget &to) override;
    void sendOnly(const QString &text, const DeviceTarget &to, quint16 port) override;
    void expectSetIp(const QString &devId) override;
    void expectMove(const QString &devId, uint32_t ip) override;
    void setIpAnswered(const QString &devId, const QString &reply) override;
    void wait(int ms) override;
    uint32_t randomSeed() override;
    void clearLog() override;
    void setMaxProgress(int steps) override;
    void progress() override;
    void line(const QString &text, bool ok) override;
    bool cancelled() override;

private:
    ArchivedDevices m_devices;
    JobCancel::Ptr m_cancel;
};
