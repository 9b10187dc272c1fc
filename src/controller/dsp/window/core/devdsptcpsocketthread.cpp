/*
 * Carries text messages over one TCP connection and reports its state through signals.
 * slot_runThread creates the socket and timer and dials the address given earlier by setTarget.
 * Received chunks pass through m_reader, which gives back whole frames, each emitted as one
 * message. Unreadable or stalled input ends in an abort, and the unconnected state that follows is
 * passed on to whoever starts the reconnection.
 */
#include "devdsptcpsocketthread.h"

#include "app/appglobals.h"
#include "core/logtext.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

Q_LOGGING_CATEGORY(lcDspLink, "tl.dsp.link")

namespace {

QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

} // namespace

DevDspTcpSocketThread::DevDspTcpSocketThread()
{
    // The window's reconnection crosses threads with the address as its argument.
    qRegisterMetaType<uint32_t>("uint32_t");
}

DevDspTcpSocketThread::~DevDspTcpSocketThread()
{
    qCDebug(lcDspLink) << "~DevDspTcpSocketThread";
    if (!m_socket)
        return;
    if (m_socket->isOpen()) {
        qCDebug(lcDspLink) << "tcpSocket is open";
        // Blocks the socket's own signals, so the abort does not run this object's slots while it
        // is being destroyed.
        m_socket->blockSignals(true);
        m_socket->abort();
    } else {
        qCDebug(lcDspLink) << "tcpSocket is close";
    }
    qCDebug(lcDspLink) << m_socket->state();
    // The socket was created without a parent, so it must be deleted here; the timer is a child
    // and goes with this object.
    delete m_socket;
    m_socket = nullptr;
    qCDebug(lcDspLink) << "~~~delete tcpSocket";
}

void DevDspTcpSocketThread::setTarget(uint32_t ip, int port)
{
    m_ip = ip;
    m_port = port;
}

QString DevDspTcpSocketThread::opsOf(const QString &message)
{
    return QJsonDocument::fromJson(message.toUtf8()).object().value(QLatin1String("ops")).toString();
}

QString DevDspTcpSocketThread::connectingText() const
{
    return g_isChinese ? QStringLiteral("连接中") : QStringLiteral("Connecting");
}

void DevDspTcpSocketThread::slot_quitSocket()
{
    // Deletion waits for the event loop of the thread this object lives in, so the socket is
    // destroyed there too.
    deleteLater();
}

void DevDspTcpSocketThread::slot_runThread()
{
    // A second start must not create another socket or connect the slots twice.
    if (m_socket)
        return;
    // Created here and not in the constructor, so that socket and timer belong to the worker's
    // thread; a QTimer can only be started from its own thread.
    m_socket = new QTcpSocket;
    m_stallTimer = new QTimer(this);
    m_stallTimer->setSingleShot(true);
    connect(m_stallTimer, &QTimer::timeout, this, &DevDspTcpSocketThread::onStall);
    emit signal_connected(connectingText(), false);
    connect(m_socket, &QTcpSocket::connected, this, [this] {
        // Bytes left from an earlier connection would be taken for the start of the new stream and
        // shift every frame boundary.
        m_reader.reset();
        m_stallTimer->stop();
        emit signal_connected(connectingText(), true);
    });
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { emit signal_disconnected(); });
    connect(m_socket, &QAbstractSocket::stateChanged, this, &DevDspTcpSocketThread::slot_stateChanged);
    connect(m_socket, &QIODevice::readyRead, this, &DevDspTcpSocketThread::slot_readyData);
    connectNow();
}

void DevDspTcpSocketThread::connectNow()
{
    // 0.0.0.0 would reach this host: a device without a known address is never dialled.
    if (m_ip == 0) {
        qCWarning(lcDspLink) << "tcpThread: no device address, not connecting";
        // No dial means no state change from the socket, so the unconnected state is reported by
        // hand.
        emit signal_stateChanged(QAbstractSocket::UnconnectedState);
        return;
    }
    m_reader.reset();
    m_stallTimer->stop();
    m_socket->connectToHost(QHostAddress(m_ip).toString(), quint16(m_port), QIODevice::ReadWrite,
                            QAbstractSocket::AnyIPProtocol);
}

void DevDspTcpSocketThread::slot_sendMsg(QString msg)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
        qCWarning(lcDspLink) << "tcpThread: tcp not ready";
        // The message is not queued for later; the sender learns from its "ops" which request was
        // lost.
        emit signal_sendFailed(opsOf(msg));
        return;
    }
    const QByteArray frame = encodeDspFrame(msg);
    m_socket->write(frame);
    // Pushes the data out before the sleep, which blocks this thread's event loop and with it any
    // buffered write.
    m_socket->flush();
    if (m_sendPauseMs > 0)
        QThread::msleep(ulong(m_sendPauseMs));
    qCDebug(lcDspLink).noquote() << now() << " tcp send: " << frame.size() - 4 << logSafeText(msg);
}

void DevDspTcpSocketThread::slot_readyData()
{
    if (!m_socket)
        return;
    const QByteArray chunk = m_socket->readAll();
    QStringList frames;
    qint32 bad = 0;
    const DspFrameReader::Status status = m_reader.feed(chunk, &frames, &bad);
    // Frames completed before a bad one are still delivered; the status is looked at afterwards.
    for (const QString &frame : frames) {
        qCDebug(lcDspLink).noquote() << "tcp ready all len " << frame.size() << now();
        emit signal_recvMsg(frame);
    }
    if (status == DspFrameReader::Status::BadLength) {
        qCWarning(lcDspLink) << "tcp 读取数据，解析长度错误 " << bad << "- dropping the connection";
        dropUnreadable(QStringLiteral("frame length %1").arg(bad));
        return;
    }
    if (status == DspFrameReader::Status::BadText) {
        dropUnreadable(QStringLiteral("frame text is not UTF-8"));
        return;
    }
    // A started frame must keep coming; one that stops would hold the link for ever.
    if (m_reader.pending() > 0)
        m_stallTimer->start(m_stallMs);
    else
        m_stallTimer->stop();
}

// Each chunk that leaves a frame unfinished restarts the timer, so the limit is on silence, not on
// the total time a long frame takes.
void DevDspTcpSocketThread::onStall()
{
    if (!m_socket || m_reader.pending() == 0)
        return;
    qCWarning(lcDspLink) << "tcp frame stalled with" << m_reader.pending() << "bytes for" << m_stallMs
                         << "ms - dropping the connection";
    dropUnreadable(QStringLiteral("frame stalled after %1 bytes").arg(m_reader.pending()));
}

void DevDspTcpSocketThread::dropUnreadable(const QString &what)
{
    m_stallTimer->stop();
    m_reader.reset();
    // Emitted before the abort, so the reason reaches the window ahead of the unconnected state.
    emit signal_unreadable(what);
    // Unconnected state follows and starts the window's reconnection.
    m_socket->abort();
}

void DevDspTcpSocketThread::slot_dropLink()
{
    if (!m_socket)
        return;
    m_stallTimer->stop();
    m_reader.reset();
    m_socket->abort();
}

void DevDspTcpSocketThread::slot_stateChanged(QAbstractSocket::SocketState state)
{
    // Connecting, connected and closing states stay inside; only the loss of the link is passed
    // on.
    if (state == QAbstractSocket::UnconnectedState)
        emit signal_stateChanged(int(state));
}

void DevDspTcpSocketThread::reconnection(uint32_t ip)
{
    if (!m_socket)
        return;
    m_ip = ip;
    // Silences this object, not the socket: its slots still run, but the deliberate close is not
    // reported as a lost link, which would request yet another reconnection.
    blockSignals(true);
    m_socket->disconnectFromHost();
    // disconnectFromHost can linger while unsent data is written, and a socket that is not
    // unconnected cannot dial again.
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    // Lifted before dialling, so that what connectNow reports gets out.
    blockSignals(false);
    connectNow();
}
