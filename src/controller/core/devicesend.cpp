#include "devicesend.h"

#include "core/deviceaddress.h"
#include "core/deviceregistry.h"
#include "core/udprequestsync.h"
#include "pvo_lib/libhooks.h"

#include <QReadLocker>

namespace DeviceSend {

uint32_t addressOf(const DeviceTarget &target)
{
    if (target.devId.isEmpty())
        return 0;
    switch (target.board) {
    case DeviceBoard::Own:
        return DeviceAddress::current(target.devId);
    case DeviceBoard::Companion:
        return DeviceAddress::currentCompanion(target.devId);
    case DeviceBoard::HostUnit:
    case DeviceBoard::ExtUnit: {
        // A unit counts only while its device is where it is known to be.
        if (DeviceAddress::current(target.devId) == 0)
            return 0;
        QReadLocker locker(&g_deviceRegistry->lock);
        const auto &map = target.board == DeviceBoard::HostUnit ? g_deviceRegistry->qhbUnitMap
                                                                 : g_deviceRegistry->qhuUnitMap;
        const auto it = map.constFind(target.devId);
        return it == map.constEnd() ? 0 : it->ip;
    }
    }
    return 0;
}

bool send(const DeviceTarget &target, quint16 port, const QByteArray &data)
{
    const uint32_t ip = addressOf(target);
    if (ip == 0)
        return false;
    return sendUdp(data.constData(), data.size(), ip, port) >= 0;
}

QString exchange(const DeviceTarget &target, quint16 port, const QString &text, const QHostAddress &localAddress,
                 int timeoutMs)
{
    const uint32_t ip = addressOf(target);
    if (ip == 0)
        return QString::fromLatin1(UdpRequestSync::kSendFail);
    const QString reply = sendUdpRequestSync(text, ip, port, localAddress, timeoutMs);
    // An answer from an address its device no longer holds is another host's.
    if (!UdpRequestSync::isError(reply) && addressOf(target) != ip)
        return QString::fromLatin1(UdpRequestSync::kNoReturn);
    return reply;
}

} // namespace DeviceSend
