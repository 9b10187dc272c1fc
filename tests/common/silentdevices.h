#pragma once

// Switched-off devices in the network test bed: each announces once from an address of the
// devices' side, then the address is taken away and the controller's neighbour entry for it
// forgotten, so that no host answers ARP for it any more. The controller keeps the device
// registered (120 s) and whatever it sends there waits in the kernel's neighbour queue.

#include "bedfixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

namespace SilentDevices {

// Addresses 192.0.2.100 and up, beside the bed's devices (10 and up).
inline QString address(int n)
{
    return QStringLiteral("192.0.2.%1").arg(100 + n);
}

inline QString devId(int n)
{
    return QStringLiteral("OFF-%1").arg(n, 4, 10, QLatin1Char('0'));
}

inline bool run(const QStringList &args, QString *error)
{
    QProcess p;
    p.start(QStringLiteral("/usr/sbin/ip"), args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("ip %1: %2").arg(args.join(QLatin1Char(' ')),
                                                 QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

inline QByteArray announcement(int n)
{
    const QJsonObject o{{"ops", "iAmTambrel"},    {"devId", devId(n)},        {"name", devId(n)},
                        {"ip", address(n)},       {"port", "9991"},           {"model", "kvr1616"},
                        {"chNumRx", "8"},         {"chNumTx", "8"},           {"ucastNumRx", "4"},
                        {"ucastNumTx", "4"},      {"mcastNumRx", "4"},        {"mcastNumTx", "4"},
                        {"phyChNumRx", "8"},      {"phyChNumTx", "8"},        {"sampleRate", "48000"},
                        {"sampleByteNum", "3"},   {"pFrameNum", "48"},        {"dscp", "46"},
                        {"delayUs", "1000"},      {"gmClkId", "00-1D-C1-FF-FE-00-00-01"},
                        {"myClkId", QStringLiteral("00-1D-C1-FF-FE-00-02-%1").arg(100 + n, 2, 16, QLatin1Char('0'))}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Registers silent devices first to first + count - 1; false with the reason when the bed
// could not do it. Runs in the controller's namespace (inside netbed.sh).
inline bool announce(int first, int count, QString *error)
{
    const QString ns = qEnvironmentVariable("TL_NS_DEV");
    for (int n = first; n < first + count; ++n) {
        const QString ip = address(n);
        if (!run({"-n", ns, "addr", "add", ip + "/24", "dev", "tl1"}, error))
            return false;
        const bool sent = DevsimRun::sendFrom(ip, 9996, announcement(n));
        if (!run({"-n", ns, "addr", "del", ip + "/24", "dev", "tl1"}, error))
            return false;
        if (!sent) {
            *error = QStringLiteral("no announcement sent from %1").arg(ip);
            return false;
        }
        // The controller may have asked it already and learnt where it was (none is no error).
        QProcess forget;
        forget.start(QStringLiteral("/usr/sbin/ip"), {"neigh", "del", ip, "dev", "tl0"});
        forget.waitForFinished(30000);
    }
    return true;
}

} // namespace SilentDevices
