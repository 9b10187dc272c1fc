#pragma once

#include <QJsonObject>
#include <QString>

// Device requests of the main window, its reply dispatcher and its device start-up queries.
// Each returns one compact JSON object (keys in ascending order, every scalar a JSON string).

QString compactJson(const QJsonObject &object);

QString makeClrMcastTxRequest(const QString &name, const QString &dstIp);
QString makeGetAllChNameRxRequest(const QString &idStart);
QString makeGetAllChNameTxRequest(const QString &idStart);
QString makeGetAllPhyChNameRxRequest(const QString &idStart);
QString makeGetAllPhyChNameTxRequest(const QString &idStart);
QString makeGetCustomStrRequest();
QString makeGetOemDataRequest();
QString makeGetDebugInfoRequest();
QString makeGetGpioInfoRequest(const QString &index);
QString makeGetDspLockRequest();
QString makeGetLockRequest();
QString makeGetCfgRequest();
QString makeSetChNameRxRequest(int id, const QString &name);
QString makeSetChNameTxRequest(int id, const QString &name);
QString makeSetGpioInfoRequest(const QJsonObject &gpioInfo, const QString &index);
QString makeSetCfgRequest(const QString &cfg);
QString makeSetPhyMuteRxRequest(const QString &id, const QString &val);
QString makeSetPhyMuteTxRequest(const QString &id, const QString &val);
QString makeSetPhyGainDbRxRequest(const QString &id, const QString &val);
QString makeSetPhyGainDbTxRequest(const QString &id, const QString &val);
QString makeTestGpioRequest(const QString &isHigh);
QString makeRebootRequest();
// The name probe for one device, sent to its own address: its "iAmTambrel" answer gives the name
// it holds.
QString makeNameReadRequest(const QString &devId);
// The password probe and the password change; isByself marks the change made by the user.
QString makeSetPasswordRequest(const QString &oldPassword, const QString &newPassword, bool isByself);
// The new lock words, each with the device password: the device word and the DSP word.
QString makeSetLockRequest(const QString &password, const QString &val);
QString makeDspSetLockRequest(const QString &password, const QString &val);
