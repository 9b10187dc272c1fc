#pragma once

// Builders of common device requests: each returns one compact JSON object (keys in ascending
// order, every value a text). They only build text; the caller picks the address and port.

#include "pvo_lib/DevManager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

QString msgSetMcastTx(QString name, QJsonObject sdp, QJsonArray srcChIdArr);
QString msgSetGain(QString id, QString val);
QString msgSetPower(QString id, QString val);
QString msgSetIp(QString devId, QString fixedIp, QString ip, QString gw, QString dns);
QString msgSetMcastRx(s_sdp sdp, int srcChId, int dstChId);
QString msgSetUcastRx(QString srcDevId, int srcChId, int dstChId);
QString msgClrRxCh(int dstChId);
QString msgGetAllPhyMuteRx(QString idStart);
QString msgGetAllPhyMuteTx(QString idStart);
QString msgGetAllPhyGainDbRx(QString idStart);
QString msgGetAllPhyGainDbTx(QString idStart);
QString msgGetInfo();
QString msgGetIp();
QString msgGetVersion();
