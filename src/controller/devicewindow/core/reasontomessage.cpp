/*
 * Chooses the texts shown when a device refuses, cannot be reached or does not answer. Most depend
 * directly on g_isChinese; some go through Qt's translations as well. refusedMessage consults the
 * account state of the device, and routeRefusedMessage builds on reasonToMessage.
 */
#include "reasontomessage.h"

#include "app/appglobals.h"
#include "core/deviceaccount.h"

#include <QCoreApplication>

QString reasonToMessage(const QString &reason)
{
    if (reason == QLatin1String("LOCK_UCAST_MCAST"))
        return g_isChinese ? QCoreApplication::translate("reasonToMessage", "设置失败,设备已上锁") : reason;
    if (reason == QLatin1String("mismatch"))
        return g_isChinese ? QCoreApplication::translate("reasonToMessage", "密码错误")
                           : QStringLiteral("Password error");
    if (reason == QLatin1String("no free sdpId"))
        return g_isChinese ? QStringLiteral("达到组播上限") : QStringLiteral("Reach Stream Limit");
    // This reason is already Chinese display text, so only the English side needs a replacement.
    if (reason == QStringLiteral("设置成功"))
        return g_isChinese ? reason : QStringLiteral("Set successfully");
    return reason;
}

QString notConnectedMessage()
{
    return g_isChinese ? QStringLiteral("连接已断开，未发送") : QStringLiteral("Not connected, not sent");
}

QString addressBeingConfirmedMessage()
{
    return g_isChinese ? QStringLiteral("设备地址正在确认中，请几秒后再试")
                       : QStringLiteral("The address is being confirmed; try again in a few seconds");
}

QString refusedMessage(const QString &devId)
{
    // Without an id there is no account to ask about, so the plain message is used.
    if (!devId.isEmpty() && DeviceAccounts::state(devId) == DeviceAccounts::State::Questioned)
        return addressBeingConfirmedMessage();
    return notConnectedMessage();
}

QString notAnsweredMessage()
{
    return g_isChinese ? QStringLiteral("设备未应答，未设置") : QStringLiteral("No answer from the device, not set");
}

QString routeRefusedMessage(const QString &reason)
{
    const QString failed = QCoreApplication::translate("MyThread", "路由设置失败");
    const QString why = reason.trimmed();
    // A reason of blanks only counts as none, which avoids a message ending in a bare colon.
    if (why.isEmpty())
        return failed;
    // Both values go into one arg call, so a "%1" or "%2" inside the device's reason is not filled
    // in again.
    return QCoreApplication::translate("MyThread", "%1：%2").arg(failed, reasonToMessage(why));
}
