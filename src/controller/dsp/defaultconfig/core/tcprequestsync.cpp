#include "tcprequestsync.h"

#include "app/appglobals.h"
#include "dsp/window/core/dspframe.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcDefaultConfig, "tl.dsp.defaultconfig")

constexpr int kConnectMs = 1000;
constexpr int kDataMs = 1000;
constexpr int kDisconnectMs = 500;
constexpr quint16 kDspPort = 8999;

QString timeoutText()
{
    return g_isChinese ? QStringLiteral("等待数据超时 ") : QStringLiteral("Timeout waiting for data");
}

QString badLengthText()
{
    return g_isChinese ? QStringLiteral("tcp 读取数据，解析长度错误 ")
                       : QStringLiteral("tcp read data, parse length error");
}

constexpr int kCancelCheckMs = 50;

// Without a cancel, the socket's own blocking waits. With one, the connection is waited for in an
// event loop of this thread (a timed-out waitForConnected gives the attempt up, so it cannot be
// waited for in slices), and data in slices of waitForReadyRead.
bool waitForConnected(QTcpSocket &socket, int ms, const JobCancel *cancel)
{
    if (!cancel)
        return socket.waitForConnected(ms);
    const QDeadlineTimer deadline(ms);
    QEventLoop loop;
    QObject::connect(&socket, &QAbstractSocket::connected, &loop, &QEventLoop::quit);
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (cancel->isCancelled() || deadline.hasExpired())
            loop.quit();
    });
    check.start(kCancelCheckMs);
    while (socket.state() == QAbstractSocket::HostLookupState ||
           socket.state() == QAbstractSocket::ConnectingState) {
        if (cancel->isCancelled() || deadline.hasExpired())
            break;
        loop.exec();
    }
    return socket.state() == QAbstractSocket::ConnectedState;
}

bool waitForReadyRead(QTcpSocket &socket, int ms, const JobCancel *cancel)
{
    if (!cancel)
        return socket.waitForReadyRead(ms);
    const QDeadlineTimer deadline(ms);
    while (!cancel->isCancelled() && socket.state() == QAbstractSocket::ConnectedState) {
        if (socket.waitForReadyRead(int(qBound<qint64>(0, deadline.remainingTime(), kCancelCheckMs))))
            return true;
        if (deadline.hasExpired())
            break;
    }
    return false;
}

QString hostText(quint32 address)
{
    return QString::asprintf("%u.%u.%u.%u", (address >> 24) & 0xff, (address >> 16) & 0xff,
                             (address >> 8) & 0xff, address & 0xff);
}

// Sends one framed request on a connected socket and reads the first whole reply.
QString exchange(QTcpSocket &socket, const QString &msg, const JobCancel *cancel)
{
    QString result;
    socket.write(encodeDspFrame(msg));
    // The link's own reader: a header split over chunks is joined, the payload is cut at its
    // declared length and decoded once, and a length over the cap is refused.
    DspFrameReader reader;
    while (socket.state() == QAbstractSocket::ConnectedState) {
        if (!waitForReadyRead(socket, kDataMs, cancel)) {
            result = timeoutText();
            break;
        }
        QStringList frames;
        qint32 badLength = 0;
        const auto status = reader.feed(socket.readAll(), &frames, &badLength);
        // Whatever follows the first whole reply in the stream is not looked at.
        if (!frames.isEmpty()) {
            result = frames.first();
            break;
        }
        if (status == DspFrameReader::Status::BadLength) {
            qCDebug(lcDefaultConfig) << "reply announces" << badLength << "bytes";
            result = badLengthText();
            break;
        }
    }
    // The device left before a whole reply: as good as no answer.
    if (result.isEmpty())
        result = timeoutText();
    return result;
}

void closeSocket(QTcpSocket &socket)
{
    if (socket.state() == QAbstractSocket::ConnectedState) {
        socket.disconnectFromHost();
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(kDisconnectMs);
    } else {
        socket.abort();
    }
}

QString connectFailedText()
{
    return QCoreApplication::translate("ModifyDefaultDspDialog", "连接失败，请关闭设备详情窗口重新打开");
}

} // namespace

QString sendTcpRequestSync(const QString &msg, quint32 address, quint16 port)
{
    QTcpSocket socket;
    qCDebug(lcDefaultConfig) << "msg" << msg;
    const QString host = hostText(address);
    socket.connectToHost(host, port);
    QString result;
    if (!socket.waitForConnected(kConnectMs)) {
        result = connectFailedText();
        qCDebug(lcDefaultConfig) << "connection to" << host << "failed:" << socket.errorString();
    } else {
        result = exchange(socket, msg, nullptr);
    }
    closeSocket(socket);
    return result;
}

DspTcpLink::DspTcpLink() = default;

DspTcpLink::~DspTcpLink()
{
    close();
}

bool DspTcpLink::open(quint32 address, quint16 port, int connectMs)
{
    close();
    m_socket = std::make_unique<QTcpSocket>();
    m_socket->connectToHost(hostText(address), port);
    if (waitForConnected(*m_socket, connectMs, m_cancel.get()))
        return true;
    qCDebug(lcDefaultConfig) << "connection to" << hostText(address) << "failed:" << m_socket->errorString();
    m_socket.reset();
    return false;
}

bool DspTcpLink::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

QString DspTcpLink::request(const QString &msg)
{
    qCDebug(lcDefaultConfig) << "msg" << msg;
    if (!isOpen())
        return timeoutText();
    return exchange(*m_socket, msg, m_cancel.get());
}

void DspTcpLink::close()
{
    if (!m_socket)
        return;
    closeSocket(*m_socket);
    m_socket.reset();
}

bool DeviceDspLink::open(const DeviceTarget &to, int connectMs)
{
    m_to = to;
    m_ip = DeviceSend::addressOf(to);
    return m_ip != 0 && m_link.open(m_ip, kDspPort, connectMs);
}

QString DeviceDspLink::request(const QString &text)
{
    // Once the board has left the address the link goes to, the other end is not it.
    if (DeviceSend::addressOf(m_to) != m_ip)
        return QLatin1String(kDspLinkMovedText);
    const QString reply = m_link.request(text);
    if (DeviceSend::addressOf(m_to) != m_ip)
        return QLatin1String(kDspLinkMovedText);
    return reply;
}

void DeviceDspLink::close()
{
    m_link.close();
    m_ip = 0;
}

QString DeviceDspLink::requestOnce(const DeviceTarget &to, const QString &msg)
{
    DeviceDspLink link;
    if (!link.open(to, kConnectMs)) {
        qCDebug(lcDefaultConfig) << "no connection to" << to.devId;
        return connectFailedText();
    }
    const QString reply = link.request(msg);
    link.close();
    return reply;
}
