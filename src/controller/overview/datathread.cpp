/*
 * Sends a statistics request about once a second for the selected stream until the run flag drops.
 * The setters only change state under the mutex; the thread itself must be started separately,
 * after the flag is set. Each pass of the loop reads the selection afresh, so a new selection
 * takes effect without a restart.
 */
#include "datathread.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

DataThread::DataThread(QObject *parent)
    : QThread(parent)
{
    // The direct connection clears the flag during the signal itself, without waiting for an event
    // loop to deliver the call.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &DataThread::stopThread,
                Qt::DirectConnection);
}

bool DataThread::runFlag() const
{
    QMutexLocker locker(&m_mutex);
    return m_runFlag;
}

QString DataThread::ucastSdpId() const
{
    QMutexLocker locker(&m_mutex);
    return m_ucastSdpId;
}

QString DataThread::mcastSdpId() const
{
    QMutexLocker locker(&m_mutex);
    return m_mcastSdpId;
}

QString DataThread::nextRequest() const
{
    QMutexLocker locker(&m_mutex);
    QString ops;
    QString sdpId;
    // At most one of the two ids is set, because recvDevInfo clears the other kind.
    if (!m_ucastSdpId.isEmpty()) {
        ops = QStringLiteral("getDelayStatUcast");
        sdpId = m_ucastSdpId;
    } else if (!m_mcastSdpId.isEmpty()) {
        ops = QStringLiteral("getDelayStatMcast");
        sdpId = m_mcastSdpId;
    } else {
        return QString();
    }
    const QJsonObject o{
        {QStringLiteral("ops"), ops}, {QStringLiteral("devId"), m_devId}, {QStringLiteral("sdpId"), sdpId}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void DataThread::startThread()
{
    QMutexLocker locker(&m_mutex);
    m_runFlag = true;
}

void DataThread::stopThread()
{
    QMutexLocker locker(&m_mutex);
    m_runFlag = false;
    m_ucastSdpId.clear();
    m_mcastSdpId.clear();
}

void DataThread::recvDevInfo(QString devid, QString sdpid, bool isUcast)
{
    QMutexLocker locker(&m_mutex);
    m_devId = devid;
    if (devid.isEmpty())
        return;
    (isUcast ? m_ucastSdpId : m_mcastSdpId) = sdpid;
    (isUcast ? m_mcastSdpId : m_ucastSdpId).clear();
    // An empty id clears the selection but leaves the flag alone, so a running loop goes on
    // without sending.
    if (!sdpid.isEmpty())
        m_runFlag = true;
}

void DataThread::recvFlag(bool flag)
{
    QMutexLocker locker(&m_mutex);
    m_runFlag = flag;
}

void DataThread::run()
{
    // A thread started before the flag is set ends here at once.
    if (!runFlag())
        return;
    for (;;) {
        const QString request = nextRequest();
        // Emitted from the polling thread with the mutex released, so a directly connected slot
        // may call this object's getters without deadlock.
        if (!request.isEmpty())
            emit sendRequest(request);
        // The flag is tested after the pause, so a stop can take about a second to end the loop.
        QThread::msleep(1000);
        if (!runFlag())
            return;
    }
}
