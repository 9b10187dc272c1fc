/*
 * Sends a fixed list of requests to one device, one at a time, from an object that the event loop
 * drives and that deletes itself at the end. start() and readState() differ only in the list they
 * pass, and both return null in work mode 3. scheduleNext() waits out the gap, sendNext() sends
 * one request and schedules again until the list is used up. A shared counter holds how many of
 * these objects are unfinished.
 */
#include "startupqueries.h"

#include "core/deviceports.h"
#include "core/devrequests.h"
#include "core/appmode.h"
#include "core/deviceaddress.h"
#include "core/mainrequestbuilders.h"
#include "core/sendnotices.h"
#include "pvo_lib/libhooks.h"

#include <QLoggingCategory>
#include <QTimer>

namespace {

Q_LOGGING_CATEGORY(lcStartup, "tl.discovery.startup")

constexpr uint16_t kLockPort = DevicePorts::kLock;
constexpr uint16_t kDspPort = DevicePorts::kDsp;
constexpr uint16_t kSettingsPort = DevicePorts::kSettings;
int g_inFlight = 0; // GUI thread only

} // namespace

// The list must hold at least one entry: sendNext() reads the entry at m_next without checking.
StartupQueries::StartupQueries(const QString &devId, const QList<QPair<QString, uint16_t>> &queries,
                               QObject *parent)
    : QObject(parent)
    , m_devId(devId)
    , m_queries(queries)
{
    // Started here so that the first query waits out the gap too.
    m_sinceLast.start();
    ++g_inFlight;
}

StartupQueries::~StartupQueries()
{
    // Deleted midway, for example by its parent, the object still counts as in flight. After the
    // last query sendNext() has already taken it off, and a second decrement would spoil the
    // count.
    if (m_next < m_queries.size())
        --g_inFlight;
}

int StartupQueries::inFlight()
{
    return g_inFlight;
}

StartupQueries *StartupQueries::start(const QString &devId, uint16_t controlPort, QObject *parent)
{
    // Offline mode asks no device anything.
    if (g_workMode == 3)
        return nullptr;
    auto *q = new StartupQueries(devId, queries(controlPort), parent);
    q->scheduleNext();
    return q;
}

StartupQueries *StartupQueries::readState(const QString &devId, QObject *parent)
{
    if (g_workMode == 3)
        return nullptr;
    auto *q = new StartupQueries(devId, stateQueries(), parent);
    q->scheduleNext();
    return q;
}

QList<QPair<QString, uint16_t>> StartupQueries::stateQueries()
{
    return {
        {makeGetLockRequest(), kLockPort},
        {makeGetDspLockRequest(), kDspPort},
        {makeSetPasswordRequest(QString(), QString(), false), kSettingsPort},
        {msgGetIp(), kSettingsPort},
    };
}

QList<QPair<QString, uint16_t>> StartupQueries::queries(uint16_t controlPort)
{
    return {
        {makeGetLockRequest(), kLockPort},
        {makeGetDspLockRequest(), kDspPort},
        {makeSetPasswordRequest(QString(), QString(), false), kSettingsPort},
        {makeGetAllChNameRxRequest(QStringLiteral("0")), controlPort},
        {msgGetVersion(), kSettingsPort},
        {makeGetDebugInfoRequest(), kSettingsPort},
        {makeGetOemDataRequest(), kSettingsPort},
        {msgGetIp(), kSettingsPort},
        {makeGetCustomStrRequest(), controlPort},
    };
}

void StartupQueries::scheduleNext()
{
    // Timers may fire a little early; the gap is measured, not assumed.
    const qint64 left = kGapMs - m_sinceLast.elapsed();
    // With 19 ms elapsed, 1 ms is left and the timer is set again; from 20 ms on the query leaves
    // at once.
    if (left > 0)
        QTimer::singleShot(int(left), Qt::PreciseTimer, this, &StartupQueries::scheduleNext);
    else
        sendNext();
}

void StartupQueries::sendNext()
{
    const QByteArray text = m_queries.at(m_next).first.toUtf8();
    const uint32_t ip = DeviceAddress::current(m_devId);
    // A query without an address is skipped, not retried: m_next still advances below and the gap
    // starts again.
    if (ip != 0) {
        const OwnSends own;
        sendUdp(text.constData(), text.size(), ip, m_queries.at(m_next).second);
    } else {
        qCInfo(lcStartup).noquote() << m_devId << "has no address now: start-up query not sent:" << text;
    }
    m_sinceLast.restart();
    if (++m_next < m_queries.size()) {
        scheduleNext();
    } else {
        --g_inFlight;
        // Deferred because this runs inside the object's own member call.
        deleteLater();
    }
}
