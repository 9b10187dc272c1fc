#include "devicesend.h"

#include "core/deviceaccount.h"
#include "core/deviceaddress.h"
#include "core/deviceregistry.h"
#include "core/devmodellists.h"
#include "core/udprequestsync.h"
#include "pvo_lib/libhooks.h"

#include <QReadLocker>

namespace {

thread_local const DeviceSend::Sending *t_sending = nullptr;

// A large matrix's units announce themselves under ids made of the host's serial.
QString unitIdOf(const QString &hostId, DeviceBoard board)
{
    const QString suffix = hostId.split(QLatin1Char('-')).value(1);
    if (suffix.isEmpty())
        return QString();
    return (board == DeviceBoard::HostUnit ? QStringLiteral("QHB32-") : QStringLiteral("QHU24-")) + suffix;
}

} // namespace

namespace DeviceSend {

uint32_t addressOf(const DeviceTarget &target)
{
    if (target.devId.isEmpty())
        return 0;
    if (target.board == DeviceBoard::Own)
        return DeviceAddress::current(target.devId);
    // A board counts only while its device is where it is known to be.
    if (DeviceAddress::current(target.devId) == 0)
        return 0;
    if (target.board == DeviceBoard::Companion) {
        const uint32_t ip = DeviceAddress::currentCompanion(target.devId);
        // An address a device announces from is that device's, never another's board.
        return ip != 0 && DeviceAccounts::holderOf(ip).isEmpty() ? ip : 0;
    }
    {
        QReadLocker locker(&g_deviceRegistry->lock);
        const auto &map = target.board == DeviceBoard::HostUnit ? g_deviceRegistry->qhbUnitMap
                                                                 : g_deviceRegistry->qhuUnitMap;
        if (!map.contains(target.devId) || !DevModelLists::isLargeMatrixName(target.devId))
            return 0;
    }
    // A unit announces itself: its own account says where it is now, and whether in question.
    const QString unitId = unitIdOf(target.devId, target.board);
    return unitId.isEmpty() ? 0 : DeviceAccounts::sendAddress(unitId);
}

bool reachable(const DeviceTarget &target)
{
    return addressOf(target) != 0;
}

bool send(const DeviceTarget &target, quint16 port, const QByteArray &data, QObject *page)
{
    const uint32_t ip = addressOf(target);
    if (ip == 0)
        return false;
    const Sending sending{target, page};
    const Sending *outer = t_sending;
    t_sending = &sending;
    const int sent = sendUdp(data.constData(), data.size(), ip, port);
    t_sending = outer;
    return sent >= 0;
}

QString exchange(const DeviceTarget &target, quint16 port, const QString &text, const QHostAddress &localAddress,
                 int timeoutMs)
{
    const uint32_t ip = addressOf(target);
    if (ip == 0)
        return QString::fromLatin1(UdpRequestSync::kSendFail);
    const QString reply = sendUdpRequestSync(text, ip, port, localAddress, timeoutMs);
    // An answer from an address its board no longer holds is another host's.
    if (!UdpRequestSync::isError(reply) && addressOf(target) != ip)
        return QString::fromLatin1(UdpRequestSync::kNoReturn);
    return reply;
}

const Sending *sending()
{
    return t_sending;
}

} // namespace DeviceSend
