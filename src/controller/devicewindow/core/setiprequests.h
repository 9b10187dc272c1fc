#pragma once

#include <QString>

// The "setIp" request texts of the IP settings, built from their fields (compact JSON, every
// value a text). The main window broadcasts them; the device named by "devId" takes them.
class SetIpRequests
{
public:
    static constexpr char LinkLocalGateway[] = "169.254.0.1";
    // A public resolver; a link-local device needs some DNS entry.
    static constexpr char LinkLocalDns[] = "8.8.8.8";

    static QString fixed(const QString &devId, const QString &ipWithPrefix, const QString &gateway,
                         const QString &dns);
    static QString automatic(const QString &devId);
    static QString linkLocal(const QString &devId, const QString &ipWithPrefix);

    // The device id of a device's second (unit 2) or third (unit 3) network unit: for a
    // large-matrix host its "QHB32-" and "QHU24-" units (the host id's prefix before the first
    // "-" replaced), for the two "p" models the companion board ("ekvr0808p-", "ekvr1616p-").
    // Empty when the device has no such unit.
    static QString unitDevId(const QString &devId, const QString &devModel, int unit);
};
