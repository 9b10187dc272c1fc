#pragma once

#include "app/jobcancel.h"
#include "core/devicesend.h"

#include <QString>

#include <cstdint>
#include <memory>

class QTcpSocket;

// One request and its reply on a fresh TCP connection to a device's DSP service, framed as on the
// DSP link. Blocks the calling thread: up to 1000 ms for the connection, up to 1000 ms for each
// wait for data, up to 500 ms for the disconnection. address: IPv4, most significant byte first.
// Returns the reply's payload, cut at its declared length, or one of the error texts (none of them
// JSON): the connection failure, the timeout, or the bad declared length (below 1 or over 16 MB).
QString sendTcpRequestSync(const QString &msg, quint32 address, quint16 port = 8999);

// Several requests and their replies, one after the other, on one TCP connection to a device's DSP
// service (same framing, waits and error texts as sendTcpRequestSync). Blocks the calling thread;
// used from one thread only.
class DspTcpLink
{
public:
    DspTcpLink();
    ~DspTcpLink();
    DspTcpLink(const DspTcpLink &) = delete;
    DspTcpLink &operator=(const DspTcpLink &) = delete;

    // Once cancel is set, the waits of open() and request() end early (as failures): a job's
    // owner need not sit out a silent device's time-outs.
    void setCancel(JobCancel::Ptr cancel) { m_cancel = std::move(cancel); }
    // False when no connection was made within connectMs.
    bool open(quint32 address, quint16 port = 8999, int connectMs = 1000);
    bool isOpen() const;
    // One request and its reply's payload, or an error text (none of them JSON).
    QString request(const QString &msg);
    void close();

private:
    std::unique_ptr<QTcpSocket> m_socket;
    JobCancel::Ptr m_cancel;
};

// An exchange on a DSP link ended because the device left the address the link goes to.
constexpr char kDspLinkMovedText[] = "ERR:device moved";

// A DSP link to where a board is as it opens (the address is looked up here, never kept by the
// caller): a request goes on it, and its answer counts, only while the board still holds that
// address (else kDspLinkMovedText).
class DeviceDspLink
{
public:
    void setCancel(JobCancel::Ptr cancel) { m_link.setCancel(std::move(cancel)); }
    // False when the board has no address now or takes no connection within connectMs.
    bool open(const DeviceTarget &to, int connectMs);
    QString request(const QString &text);
    void close();

    // One request on a fresh link, with the waits and texts of sendTcpRequestSync; the connection
    // text also when the board has no address now.
    static QString requestOnce(const DeviceTarget &to, const QString &msg);

private:
    DspTcpLink m_link;
    DeviceTarget m_to;
    uint32_t m_ip = 0; // where the open link goes
};
