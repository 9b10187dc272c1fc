#include "benchdiscovery.h"

#include "linkproto.h"

namespace BenchDiscovery {

Devices fromTable(const LinkDevTable &table)
{
    Devices devices;
    for (int i = 0; i < kLinkDevTableSize; ++i) {
        if (!table.isInUse(i, LinkParseVariant::Controller))
            continue;
        const LinkDevRecord &rec = table.recs[i];
        const QString id = QString::fromUtf8(rec.hostname, int(qstrnlen(rec.hostname, sizeof rec.hostname)));
        if (devices.ids.contains(id))
            continue;
        devices.ids.append(id);
        devices.ips.append(rec.ip);
    }
    return devices;
}

uint32_t ipOf(const Devices &devices, const QString &id)
{
    const int index = devices.ids.indexOf(id);
    return index >= 0 && index < devices.ips.size() ? devices.ips.at(index) : 0;
}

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
