/*
 * Keeps the list of devices found by a discovery, decides where a request to one of them may go,
 * and picks the source and the device under test. fromTable() builds the list, identify() then
 * ties its addresses to registered devices, and Addresses answers from that result for each
 * request. The lists of Devices share one index, so they must grow together.
 */
#include "benchdiscovery.h"

#include "linkproto.h"

namespace BenchDiscovery {

Devices fromTable(const LinkDevTable &table, const QVector<uint32_t> &senders)
{
    Devices devices;
    for (int i = 0; i < kLinkDevTableSize; ++i) {
        if (!table.isInUse(i, LinkParseVariant::Controller))
            continue;
        const LinkDevRecord &rec = table.recs[i];
        // The length is bounded by the field, as a name that fills it may have no terminating
        // zero.
        const QString id = QString::fromUtf8(rec.hostname, int(qstrnlen(rec.hostname, sizeof rec.hostname)));
        if (devices.ids.contains(id))
            continue;
        devices.ids.append(id);
        const uint32_t sender = senders.value(i, 0);
        devices.ips.append(sender != 0 ? sender : rec.ip);
        devices.devIds.append(QString());
    }
    return devices;
}

void identify(Devices *devices, const std::function<QString(uint32_t)> &holderAt,
              const std::function<bool(const QString &)> &settled)
{
    // Rebuilt from the start, so identify() can run again on the same list.
    devices->devIds.clear();
    devices->questioned.clear();
    for (const uint32_t ip : qAsConst(devices->ips)) {
        const QString holder = ip != 0 && holderAt ? holderAt(ip) : QString();
        const bool questioned = !holder.isEmpty() && settled && !settled(holder);
        devices->devIds.append(questioned ? QString() : holder);
        devices->questioned.append(questioned);
    }
}

uint32_t ipOf(const Devices &devices, const QString &id)
{
    const int index = devices.ids.indexOf(id);
    return index >= 0 && index < devices.ips.size() ? devices.ips.at(index) : 0;
}

Addresses::Addresses(const Devices &devices, Lookup current, HolderOf holderOf)
    : m_devices(devices)
    , m_current(std::move(current))
    , m_holderOf(std::move(holderOf))
{}

// 0 for an unknown host name or one marked questioned.
uint32_t Addresses::addressOf(const QString &hostName) const
{
    const int index = m_devices.ids.indexOf(hostName);
    if (index < 0 || index >= m_devices.ips.size() || m_devices.questioned.value(index, false))
        return 0;
    const QString devId = m_devices.devIds.value(index);
    // For a registered device the address found at discovery is not used, even when no current one
    // is known: the result is then 0.
    if (!devId.isEmpty())
        return m_current ? m_current(devId) : 0;
    // Registered nowhere (a bench device with no usable settings yet): its address, unless a
    // registered device has been heard there since.
    const uint32_t ip = m_devices.ips.at(index);
    return ip != 0 && m_holderOf && m_holderOf(ip).isEmpty() ? ip : 0;
}

// With A, B, C and B as the previous source, the source is index 1 and the device under test A,
// index 0. With B alone, no device is left to test and testIndex stays -1.
Choice choose(const QStringList &ids, const QString &previousSrcId)
{
    Choice choice;
    if (!previousSrcId.isEmpty()) {
        choice.srcIndex = ids.indexOf(previousSrcId);
        if (choice.srcIndex >= 0)
            choice.srcId = previousSrcId;
    }
    for (int i = 0; i < ids.size(); ++i) {
        if (i != choice.srcIndex) {
            choice.testIndex = i;
            choice.testId = ids.at(i);
            break;
        }
    }
    return choice;
}

} // namespace BenchDiscovery
