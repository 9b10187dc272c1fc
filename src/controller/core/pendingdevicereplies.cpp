#include "pendingdevicereplies.h"

#include "core/pendingreplies.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex s_lock;

PendingReplies &waits()
{
    static PendingReplies pending;
    return pending;
}

QString key(uint32_t ip, const QString &ops)
{
    return QString::number(ip) + QLatin1Char('/') + ops;
}

} // namespace

void PendingDeviceReplies::expect(uint32_t ip, const QString &ops)
{
    if (ip == 0 || ops.isEmpty())
        return;
    QMutexLocker locker(&s_lock);
    waits().arm(key(ip, ops));
}

bool PendingDeviceReplies::take(uint32_t ip, const QString &ops)
{
    QMutexLocker locker(&s_lock);
    return waits().take(key(ip, ops));
}

bool PendingDeviceReplies::isWaitedFor(const QString &ops)
{
    static const char *const names[] = {"setDevName",     "setPassword",    "setSampleByteNum",
                                        "setChNameRx",    "setChNameTx",    "setPhyChNameRx",
                                        "setPhyChNameTx", "clrMcastTx"};
    for (const char *name : names) {
        if (ops == QLatin1String(name))
            return true;
    }
    return false;
}

void PendingDeviceReplies::noteSent(const QByteArray &datagram, uint32_t ip)
{
    // Every datagram of ours passes here (level polls too): only setters reach the parser.
    // DSP requests ("uiTag") are answered to the DSP window, not written here.
    if (!datagram.startsWith('{') || datagram.contains("UiTag") ||
        !(datagram.contains("\"set") || datagram.contains("\"clrMcastTx")))
        return;
    const QString ops =
        QJsonDocument::fromJson(datagram).object().value(QLatin1String("ops")).toString();
    if (isWaitedFor(ops))
        expect(ip, ops);
}

void PendingDeviceReplies::clear()
{
    QMutexLocker locker(&s_lock);
    waits().clear();
}
