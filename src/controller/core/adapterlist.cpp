/*
 * Finds the network addresses the controller can use and keeps them in the device registry.
 * usableAdapters filters the system's interfaces first and then the addresses of those that pass;
 * refresh stores the result and tells whether it changed. autoSelect looks only at the stored
 * list, so it needs an earlier refresh to see the present state. Both take the registry's write
 * lock themselves.
 */
#include "adapterlist.h"

#include "core/deviceregistry.h"
#include "pvo_lib/DevManager.h"

#include <QDebug>

bool AdapterList::isUsableInterface(const QString &name, const QString &humanReadableName,
                                    QNetworkInterface::InterfaceFlags flags,
                                    QNetworkInterface::InterfaceType type)
{
    // Up means enabled, running means ready to carry traffic; a port without a cable can be up but
    // not running, so both are required.
    if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning))
        return false;
    if (type == QNetworkInterface::Virtual)
        return false;
    // Lower case first, so that names such as "VMware" and "vEthernet" match the patterns below.
    const QString human = humanReadableName.toLower();
    if (human.contains(QLatin1String("vmware")) || human.contains(QLatin1String("vethernet")))
        return false;
    // Container and virtual-machine bridges and their veth ends on Linux.
    if (name == QLatin1String("docker0") || name.startsWith(QLatin1String("br-")) ||
        name.startsWith(QLatin1String("virbr")) || name.startsWith(QLatin1String("veth")))
        return false;
    return true;
}

bool AdapterList::isUsableAddress(const QHostAddress &address)
{
    return address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback();
}

QList<s_local_adapter> AdapterList::usableAdapters()
{
    QList<s_local_adapter> adapters;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : all) {
        if (!isUsableInterface(iface.name(), iface.humanReadableName(), iface.flags(), iface.type()))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            // An interface with two IPv4 addresses gives two entries with the same name.
            if (isUsableAddress(entry.ip()))
                adapters.append(s_local_adapter{entry.ip().toString(), iface.humanReadableName()});
        }
    }
    return adapters;
}

bool AdapterList::sameAdapters(const QList<s_local_adapter> &a, const QList<s_local_adapter> &b)
{
    // The loop below only looks for entries of a in b; without this check, a list of one would
    // equal a longer list that contains it.
    if (a.size() != b.size())
        return false;
    for (const s_local_adapter &x : a) {
        bool found = false;
        for (const s_local_adapter &y : b) {
            if (x.ip.trimmed() == y.ip.trimmed() && x.name.trimmed() == y.name.trimmed()) {
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

bool AdapterList::refresh()
{
    // The system is queried before the lock is taken, so other users of the registry do not wait
    // for it.
    const QList<s_local_adapter> adapters = usableAdapters();
    QWriteLocker locker(&g_deviceRegistry->lock);
    // Compared before the assignment below, which overwrites the old list.
    const bool changed = !sameAdapters(g_deviceRegistry->localAdapterList, adapters);
    g_deviceRegistry->localAdapterList = adapters;
    return changed;
}

bool AdapterList::autoSelect()
{
    QWriteLocker locker(&g_deviceRegistry->lock);
    const QList<s_local_adapter> &adapters = g_deviceRegistry->localAdapterList;
    qDebug().noquote() << "netLen:" << (adapters.size() == 1) << ", curIp:" << g_deviceRegistry->curIp << "$";
    // With no address or with several, curIp keeps its value and the choice is left open.
    if (adapters.size() != 1)
        return false;
    qDebug() << "auto set net";
    g_deviceRegistry->curIp = adapters.first().ip;
    return true;
}

void expireAllDevices()
{
    userCallLib_expireAll();
}
