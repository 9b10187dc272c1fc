/*
 * Runs a loop on a worker thread that asks for channel levels every 250 ms. The setters only
 * change the shared settings under the mutex; each round of the loop copies them once, looks up
 * the device and issues up to four requests from that copy, so a change shows in the next round.
 * The loop ends when the running flag is false or the device has no record. Setting the flag does
 * not start the thread: QThread::start() must be called as well, with the flag already set,
 * because run() returns at once otherwise.
 */
#include "showdatathread.h"

#include "core/devicesend.h"
#include "core/deviceregistry.h"
#include "devicewindow/core/pmodel.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QReadLocker>

namespace {

Q_LOGGING_CATEGORY(lcLevels, "tl.volume")

constexpr uint16_t kCompanionLevelPort = 8999;

QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace

ShowDataThread::ShowDataThread(QObject *parent)
    : QThread(parent)
{
    // The direct connection clears the flag while aboutToQuit is being emitted, instead of queuing
    // the call for an event loop that is about to end.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &ShowDataThread::stopThread, Qt::DirectConnection);
}

ShowDataThread::~ShowDataThread()
{
    // The flag must be cleared before wait(): run() has no event loop, so quit() alone would not
    // end it and wait() would block forever. The wait can last for the rest of a 250 ms sleep.
    stopThread();
    quit();
    wait();
}

ShowDataThread::Settings ShowDataThread::settings() const
{
    QMutexLocker locker(&m_mutex);
    return m_settings;
}

bool ShowDataThread::runFlag() const
{
    QMutexLocker locker(&m_mutex);
    return m_settings.running;
}

void ShowDataThread::startThread()
{
    QMutexLocker locker(&m_mutex);
    m_settings.running = true;
}

void ShowDataThread::stopThread()
{
    QMutexLocker locker(&m_mutex);
    m_settings.running = false;
}

void ShowDataThread::recvDevInfo(QString devid)
{
    QMutexLocker locker(&m_mutex);
    // A non-empty id also sets the running flag; an empty one is stored but leaves the flag as it
    // was.
    m_settings.devId = devid;
    if (!devid.isEmpty())
        m_settings.running = true;
}

void ShowDataThread::recvFlag(bool flag)
{
    QMutexLocker locker(&m_mutex);
    m_settings.running = flag;
}

void ShowDataThread::recvChNums(int phyInNum, int phyOutNum, int netInNum, int netOutNum)
{
    QMutexLocker locker(&m_mutex);
    m_settings.phyInNum = phyInNum;
    m_settings.phyOutNum = phyOutNum;
    m_settings.netInNum = netInNum;
    m_settings.netOutNum = netOutNum;
}

void ShowDataThread::recvNetBeginNum(int num, QString name)
{
    // The names are compared exactly, including case ("In" but "out"); any other name changes
    // nothing.
    QMutexLocker locker(&m_mutex);
    const QString text = QString::number(num);
    if (name == QLatin1String("In"))
        m_settings.inBegin = text;
    else if (name == QLatin1String("out"))
        m_settings.outBegin = text;
    else if (name == QLatin1String("netIn"))
        m_settings.netInBegin = text;
    else if (name == QLatin1String("netOut"))
        m_settings.netOutBegin = text;
}

bool ShowDataThread::cycle()
{
    // The whole round works on this copy, so the mutex is not held while signals are emitted and a
    // directly connected slot may call the setters without a deadlock.
    const Settings s = settings();
    const s_dev_detail record = getDevDetail(s.devId, "ShowDataThread::run", __LINE__);
    if (record.devId.isEmpty())
        return false;
    const bool companion = isPModel(record.devModel);
    const DeviceTarget board{s.devId, DeviceBoard::Companion};
    const auto analog = [&](int count, const QString &begin, const char *batchOps, const char *inOrOut) {
        if (count == 0)
            return;
        if (companion) {
            // Without a known second address there is nobody to ask (nothing is sent).
            const QJsonObject o{{QStringLiteral("devId"), s.devId},
                                {QStringLiteral("idStart"), begin},
                                {QStringLiteral("ops"), QLatin1String(batchOps)}};
            DeviceSend::send(board, kCompanionLevelPort, compact(o).toUtf8());
            return;
        }
        emit sendRequest(compact({{QStringLiteral("devId"), s.devId},
                                  {QStringLiteral("idStart"), begin},
                                  {QStringLiteral("inOrOut"), QLatin1String(inOrOut)},
                                  {QStringLiteral("ops"), QStringLiteral("getAllPhyLevel")}}));
    };
    // Network levels go out through sendRequest for companion models too; only the analog ones
    // take the direct way.
    const auto network = [&](int count, const QString &begin, const char *inOrOut) {
        if (count == 0)
            return;
        emit sendRequest(compact({{QStringLiteral("devId"), s.devId},
                                  {QStringLiteral("idStart"), begin},
                                  {QStringLiteral("inOrOut"), QLatin1String(inOrOut)},
                                  {QStringLiteral("ops"), QStringLiteral("getAllNetLevel")}}));
    };
    // The count only decides whether a request is made and is not part of it: phyInNum 8 with
    // inBegin "4" asks from idStart "4", while phyInNum 0 asks nothing.
    analog(s.phyInNum, s.inBegin, "getVolumeDbBatchIn", "0");
    analog(s.phyOutNum, s.outBegin, "getVolumeDbBatchOut", "1");
    network(s.netInNum, s.netInBegin, "0");
    network(s.netOutNum, s.netOutBegin, "1");
    return true;
}

void ShowDataThread::run()
{
    if (!runFlag())
        return;
    for (;;) {
        if (!cycle()) {
            qCDebug(lcLevels) << "level polling ends: the device is gone";
            return;
        }
        QThread::msleep(250);
        if (!runFlag())
            return;
    }
}
