#include "dsp/window/core/dspanswerread.h"

#include "dsp/model/cdevicedspdata.h"
#include "dsp/window/core/dspwindowrules.h"

#include <QJsonDocument>
#include <QJsonObject>

DspAnswerRead DspAnswerRead::read(const QString &msg, const DspDeviceInfo &info, const QString &deviceVersion)
{
    DspAnswerRead result;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(msg.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return result;
    const QJsonObject reply = doc.object();
    if (reply.value(QLatin1String("ops")).toString() != QLatin1String("getConfig")) {
        result.outcome = NotConfig;
        return result;
    }
    // Anything but an object would read as an empty configuration.
    if (!reply.value(QLatin1String("config")).isObject())
        return result;
    if (DspReplies::nodeCount(reply) < 3) {
        result.outcome = TooFewNodes;
        return result;
    }
    if (!DspReplies::banksMatch(reply, info)) {
        result.outcome = WrongBanks;
        return result;
    }
    auto data = std::make_shared<CDeviceDspData>();
    *data->deviceInfo() = info;
    if (!data->fromJson(msg, deviceVersion)) {
        result.outcome = Refused;
        return result;
    }
    result.outcome = Read;
    result.data = std::move(data);
    return result;
}
