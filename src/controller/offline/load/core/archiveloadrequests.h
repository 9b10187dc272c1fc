#pragma once

// The request texts of the archive load job and how it judges a reply. Every request is a compact
// JSON object whose values are texts (numbers in decimal, channel indexes from 0).

#include <QJsonObject>
#include <QString>

#include <cstdint>

struct Device_t;

namespace ArchiveLoadRequests {

// A reply counts only when it is a JSON object of the same "ops" whose "result" is "succ". No
// "result", another "ops", a transport error or "fail" are failures; "fail" inside another field
// (a channel name) is not.
bool replyOk(const QString &reply, const QString &ops);
// The "ops" of a request text.
QString opsOf(const QString &request);

QString setDevName(const QString &name);
QString setSampleByteNum(int bytes);
QString setDelayUs(int us);
// 1000 / packetTime in single precision, 'g' with 6 digits (0.25 ms gives "4000").
QString setPacketTimeDiv(float packetTimeMs);
QString setPtpPriority(int value);
QString setPtpDscp(int value);
QString setDscp(int value);
QString clrMcastTx(const QString &devId, const QString &name, uint32_t dstIp);
QString setGain(const char *ops, int id, float db);
QString setMute(const char *ops, int id, int muted);
QString setChName(const char *ops, int id, const QString &name);
// "setGpioInfo" of the archived device's line index for the online device devId; empty when the
// index is outside the list.
QString setGpioInfo(const Device_t &dev, int index, const QString &devId);
// The stream description of a stream the job creates.
QJsonObject newStreamSdp(uint32_t srcIp, const QString &dstIp, uint16_t port, uint32_t chNum,
                         int sampleByteNum);
QString automaticIp(const QString &devId);

} // namespace ArchiveLoadRequests
