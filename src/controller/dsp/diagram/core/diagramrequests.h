#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Request texts of the diagram page: compact, every value a string, keys in ascending order
// ("setConfig" keeps "config" last).
namespace DiagramRequests {

QString makeSetConfigRequest(const QJsonObject &config);
QString makeSetGroupIdRequest(int inOrOut, int channel, int group);
QString makeSetChNameRxRequest(int channel, const QString &name);
QString makeSetChNameTxRequest(int channel, const QString &name);
QString makeSetPhyChNameRxRequest(int channel, const QString &name);
QString makeSetPhyChNameTxRequest(int channel, const QString &name);
QString makeSetBorderProcGroupIdBatchRequest(const QJsonArray &entries);
// One link entry of "arr".
QJsonObject linkEntry(int nodeId, int portIndex, int procIndex, int value);
QString makeGetVersionRequest();
// The DSP window's read of the whole configuration (what the device runs now).
QString makeGetConfigRequest();
// The first read of the microphone over the serial bridge.
QString micFirstRead();

} // namespace DiagramRequests
