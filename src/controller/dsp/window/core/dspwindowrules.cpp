/*
 * Builds the JSON texts the DSP window sends and judges the replies it gets. The request builders
 * share one tag, which isForWindow accepts when the service returns it. The reply functions
 * compare channel counts from three sources: the device record, the version reply stored by
 * applyVersion, and the banks of a configuration. A configuration built here for models without a
 * link has the same node layout that hasBanks and banksMatch look for, so it can take the same
 * path as a received one.
 */
#include "dspwindowrules.h"

#include "app/appglobals.h"
#include "core/devmodellists.h"
#include "devicewindow/core/pmodel.h"
#include "dsp/model/dspdeviceinfo.h"
#include "dsp/model/dspglobals.h"
#include "dsp/model/dsplimits.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString kDspTag = QStringLiteral("dspUiTag");

// QJsonObject keeps its keys sorted, so the order in the text follows the key names and not the
// order of insertion: "ops" comes before "uiTag" however the object was filled.
QString compact(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QString tagged(const char *ops)
{
    return compact(
        QJsonObject{{QStringLiteral("ops"), QLatin1String(ops)}, {QStringLiteral("uiTag"), kDspTag}});
}

QString str(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

QJsonObject channelCommon()
{
    return QJsonObject{{QStringLiteral("gainDb"), QStringLiteral("0")},
                       {QStringLiteral("groupId"), QStringLiteral("-1")},
                       {QStringLiteral("inverse"), QStringLiteral("0")},
                       {QStringLiteral("mute"), QStringLiteral("0")}};
}

// One bank node with count channels: for 2, "commArr" and "portArr" have two entries each and
// "portNum" is "2". The two arrays must stay the same length, and type "0" is what hasBanks and
// banksMatch recognise a bank by.
QJsonObject channelBank(int count)
{
    QJsonArray common;
    QJsonArray ports;
    for (int i = 0; i < count; ++i) {
        common.append(channelCommon());
        ports.append(QJsonObject{{QStringLiteral("core"), QStringLiteral("-1")},
                                 {QStringLiteral("procArr"), QJsonArray()}});
    }
    return QJsonObject{{QStringLiteral("commArr"), common},
                       {QStringLiteral("obj"), QJsonObject{{QStringLiteral("portArr"), ports}}},
                       {QStringLiteral("portNum"), QString::number(count)},
                       {QStringLiteral("type"), QStringLiteral("0")}};
}

// Text that is not a number becomes 0 through toInt, and a negative count such as "-3" is raised
// to 0, so callers can use the result as a size.
int boundedCount(const QJsonObject &o, const char *key)
{
    // No family holds more; the model is not known yet when the counts arrive.
    return qBound(0, str(o, key).toInt(), DspLimits::kLargeMatrixChannels);
}

} // namespace

namespace DspRequests {

QString getVersion()
{
    return compact(QJsonObject{{QStringLiteral("cookie"), QStringLiteral("0")},
                               {QStringLiteral("ops"), QStringLiteral("getVersion")},
                               {QStringLiteral("uiTag"), kDspTag}});
}

QString getCustomStr()
{
    return compact(QJsonObject{{QStringLiteral("cookie"), QStringLiteral("0")},
                               {QStringLiteral("ops"), QStringLiteral("getCustomStr")},
                               {QStringLiteral("uiTag"), kDspTag}});
}

QString getVolumeDb()
{
    return tagged("getVolumeDb");
}

QString getVolumeDbBatchIn(int idStart)
{
    return compact(QJsonObject{{QStringLiteral("idStart"), QString::number(idStart)},
                               {QStringLiteral("ops"), QStringLiteral("getVolumeDbBatchIn")},
                               {QStringLiteral("uiTag"), kDspTag}});
}

QString getVolumeDbBatchOut(int idStart)
{
    return compact(QJsonObject{{QStringLiteral("idStart"), QString::number(idStart)},
                               {QStringLiteral("ops"), QStringLiteral("getVolumeDbBatchOut")},
                               {QStringLiteral("uiTag"), kDspTag}});
}

QString getCpuUsage()
{
    return tagged("getCpuUsage");
}

QString getConfig()
{
    return tagged("getConfig");
}

// Splices text instead of parsing and writing the message again, so a large configuration keeps
// its exact wording and key order after the new first key. Only the outer braces are checked; what
// lies between them goes out as it came.
QString withDevId(const QString &devId, const QString &message)
{
    const QString trimmed = message.trimmed();
    if (!trimmed.startsWith(QLatin1Char('{')) || !trimmed.endsWith(QLatin1Char('}')))
        return QString();
    QString head = compact(QJsonObject{{QStringLiteral("devId"), devId}});
    head.chop(1); // its closing brace
    const QString rest = trimmed.mid(1);
    // An empty object needs its own case: joining { } the usual way would leave a comma before the
    // closing brace, which is not valid JSON.
    if (rest.trimmed() == QLatin1String("}"))
        return head + QLatin1Char('}');
    return head + QStringLiteral(", ") + rest;
}

// Matrix ports are per output, with one gain and one mute per input inside. For inNum 2 and outNum
// 3 that makes three ports, each with gains "0","0" and mutes "1","1". A count of 0 gives empty
// arrays, not an error.
QString localConfigReply(int sampleRate, int inNum, int outNum)
{
    QJsonArray groups;
    for (int i = 0; i < 16; ++i)
        groups.append(QJsonObject{{QStringLiteral("gainDb"), QStringLiteral("0")},
                                  {QStringLiteral("mute"), QStringLiteral("0")},
                                  {QStringLiteral("name"), QString()}});
    QJsonArray matrixPorts;
    for (int o = 0; o < outNum; ++o) {
        QJsonArray gains;
        QJsonArray mutes;
        for (int i = 0; i < inNum; ++i) {
            gains.append(QStringLiteral("0"));
            mutes.append(QStringLiteral("1"));
        }
        matrixPorts.append(QJsonObject{{QStringLiteral("gainArr"), gains},
                                       {QStringLiteral("mode"), QStringLiteral("0")},
                                       {QStringLiteral("muteArr"), mutes}});
    }
    const QJsonObject matrix{{QStringLiteral("obj"), QJsonObject{{QStringLiteral("portArr"), matrixPorts}}},
                             {QStringLiteral("portNum"), QString::number(outNum)},
                             {QStringLiteral("type"), QStringLiteral("1")}};
    // The node order carries meaning: the input bank must be first and the output bank after it,
    // because banksMatch counts the node at index 0 as inputs and later banks as outputs.
    const QJsonObject config{
        {QStringLiteral("customStr"), QString()},
        {QStringLiteral("groupArr"), groups},
        {QStringLiteral("nodeArr"), QJsonArray{channelBank(inNum), matrix, channelBank(outNum)}},
        {QStringLiteral("sampleRate"), QString::number(sampleRate)},
        {QStringLiteral("version"), QStringLiteral("4")}};
    return compact(QJsonObject{{QStringLiteral("config"), config},
                               {QStringLiteral("ops"), QStringLiteral("getConfig")},
                               {QStringLiteral("result"), QStringLiteral("succ")}});
}

} // namespace DspRequests

namespace DspModels {

bool usesLocalConfig(const QString &model)
{
    return model == QLatin1String("4917") || model == QLatin1String("kPan");
}

bool usesBatchMeters(const QString &model)
{
    return DevModelLists::contains(11, model) || model == QLatin1String("kvr232") ||
           model == QLatin1String("4951") || model == QLatin1String("4983");
}

bool usesSecondAddress(const QString &devModel)
{
    return isPModel(devModel);
}

uint32_t currentAddress(const QString &devId, const QString &devModel)
{
    // Goes through target(), so the address looked up here and the board named for a UDP request
    // come from the same choice.
    return DeviceSend::addressOf(target(devId, devModel));
}

DeviceTarget target(const QString &devId, const QString &devModel)
{
    return DeviceTarget{devId, usesSecondAddress(devModel) ? DeviceBoard::Companion : DeviceBoard::Own};
}

} // namespace DspModels

namespace DspReplies {

// The empty devId is refused explicitly: a reply without "devId" reads as an empty text too and
// would otherwise match a window that has no device.
bool isForWindow(const QJsonObject &reply, const QString &devId)
{
    const QString tag = str(reply, "uiTag");
    const bool dsp = tag == QLatin1String("dspUiTag") || tag == QLatin1String("superMatrixUiTag") ||
                     str(reply, "ops") == QLatin1String("sendUdpToUart");
    return dsp && !devId.isEmpty() && str(reply, "devId") == devId;
}

// Overwrites each of these fields even when the reply lacks its key: texts then become empty and
// counts 0, so nothing of an earlier reply stays behind.
void applyVersion(const QJsonObject &reply, DspDeviceInfo *info)
{
    info->model = str(reply, "model");
    info->dspVer = str(reply, "dspVer");
    info->version = str(reply, "version");
    info->chNumIn = boundedCount(reply, "chNumIn");
    info->chNumOut = boundedCount(reply, "chNumOut");
    info->memory = str(reply, "memory");
    info->funcList = str(reply, "funcList").split(QLatin1Char(','));
}

// The record lists no USB channels while the DSP counts them. With chNumIn 34 and usbIn 2, the
// network and physical input names together must number 32. Inputs and outputs must both agree.
bool countsMatch(const s_dev_detail &record, const DspDeviceInfo &info, int usbIn, int usbOut)
{
    const int in = record.rxChNameList.size() + record.phyRxChNameList.size();
    const int out = record.txChNameList.size() + record.phyTxChNameList.size();
    return in == info.chNumIn - usbIn && out == info.chNumOut - usbOut;
}

int nodeCount(const QJsonObject &reply)
{
    return reply.value(QLatin1String("config")).toObject().value(QLatin1String("nodeArr")).toArray().size();
}

bool hasBanks(const QJsonObject &reply)
{
    const QJsonArray nodes =
        reply.value(QLatin1String("config")).toObject().value(QLatin1String("nodeArr")).toArray();
    const auto isBank = [](const QJsonValue &v) {
        const QJsonObject node = v.toObject();
        return node.value(QLatin1String("type")).toString() == QLatin1String("0") &&
               node.value(QLatin1String("commArr")).isArray();
    };
    if (nodes.isEmpty() || !isBank(nodes.first()))
        return false;
    // Starts at 1 because the node at 0 has already served as the input bank; a configuration
    // whose only bank is the first one is refused.
    for (int p = 1; p < nodes.size(); ++p)
        if (isBank(nodes.at(p)))
            return true;
    return false;
}

// Example: a bank of 8, a matrix, then two banks of 4 give 8 inputs and 8 outputs, which matches
// chNumIn 8 and chNumOut 8. If the first node is not a bank, inputs stay 0. Without any nodes the
// result is true only for a device that reported no channels, so hasBanks has to be asked
// separately.
bool banksMatch(const QJsonObject &reply, const DspDeviceInfo &info)
{
    const QJsonArray nodes =
        reply.value(QLatin1String("config")).toObject().value(QLatin1String("nodeArr")).toArray();
    // 64 bits, so that the sum over many banks cannot overflow an int.
    qint64 inputs = 0;
    qint64 outputs = 0;
    for (int p = 0; p < nodes.size(); ++p) {
        const QJsonObject node = nodes.at(p).toObject();
        if (node.value(QLatin1String("type")).toString() != QLatin1String("0"))
            continue;
        const int bank = node.value(QLatin1String("commArr")).toArray().size();
        (p == 0 ? inputs : outputs) += bank;
    }
    return inputs == info.chNumIn && outputs == info.chNumOut;
}

} // namespace DspReplies

// Times count from construction, so 0 is a valid moment; that is why "not heard yet" is -1. A
// device last heard at 1000 turns silent at 31001, not at 31000.
DspSilenceClock::DspSilenceClock()
{
    m_clock.start();
}

// Goes by the prefix alone. An empty ops does not start with "get", so text without a readable ops
// is held back as well.
bool DspLayoutHold::allowed(const QString &ops)
{
    return ops.startsWith(QLatin1String("get"));
}

QString DspLayoutHold::notSentMessage()
{
    return g_isChinese ? QStringLiteral("设备运行的不是所显示的配置，未发送")
                       : QStringLiteral("The device does not run the configuration shown, not sent");
}
