/*
 * Takes over the UDP socket of an ended run, decodes each datagram as an upgrade answer and offers
 * it to the StoppedRun while holding the table mutex; one signal follows a batch that changed
 * rows.
 */
#include "latestatuslistener.h"

#include "upgraderglobals.h"

#include <QHostAddress>
#include <QUdpSocket>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

LateStatusListener::LateStatusListener(int fd, const StoppedRun &run, QObject *parent)
    : QObject(parent)
    , m_socket(new QUdpSocket(this))
    , m_run(run)
{
    // When Qt refuses the descriptor it takes no ownership, so on Unix it is closed here; the
    // early return leaves readyRead unconnected.
    if (fd >= 0 && !m_socket->setSocketDescriptor(fd, QAbstractSocket::BoundState)) {
        qCWarning(lcUpgrader) << "LateStatusListener: cannot take the answer socket:" << m_socket->errorString();
#ifdef Q_OS_UNIX
        ::close(fd);
#endif
        return;
    }
    connect(m_socket, &QUdpSocket::readyRead, this, &LateStatusListener::readAnswers);
}

bool LateStatusListener::isListening() const
{
    return m_socket->state() == QAbstractSocket::BoundState;
}

void LateStatusListener::readAnswers()
{
    QByteArray buffer(kUdpBufferSize, '\0');
    bool changed = false;
    while (m_socket->hasPendingDatagrams()) {
        const qint64 size = m_socket->pendingDatagramSize();
        QHostAddress from;
        const qint64 n = m_socket->readDatagram(buffer.data(), kUdpBufferSize, &from);
        // An oversized datagram would be cut to the buffer, so it is dropped whole; one of exactly
        // kUdpBufferSize bytes counts as oversized.
        if (n < 0 || size >= kUdpBufferSize)
            continue;
        LinkProto::UpgradeStatusAnswer answer;
        if (!LinkProto::readUpgradeStatus(QByteArray(buffer.constData(), static_cast<int>(n)), &answer))
            continue;
        bool isV4 = false;
        const uint32_t sender = from.toIPv4Address(&isV4);
        QMutexLocker lock(&g_linkDevTableMutex);
        // A sender without an IPv4 form is passed as 0. The lock spans the whole call, which works
        // on the shared table.
        if (m_run.take(g_linkDevTable, answer, isV4 ? sender : 0)) {
            qCDebug(lcUpgrader) << "LateStatusListener:" << answer.hostname
                                << "after the run:" << answer.word;
            changed = true;
        } else {
            qCWarning(lcUpgrader) << "LateStatusListener: dropped" << answer.hostname << answer.word << "from"
                                  << from.toString();
        }
    }
    if (changed)
        emit signal_changed();
}
