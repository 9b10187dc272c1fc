#include "dsp/model/dspconfigjson.h"

#include "dsp/model/aecnodedata.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/blockjson.h"
#include "dsp/model/cbaseitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"
#include "dsp/model/dspglobals.h"
#include "dsp/model/dspjsonvalues.h"
#include "dsp/model/gaincode.h"
#include "dsp/model/matrixnodedata.h"

#include "versionutil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace DspJson;

namespace {

enum NodeType { BankNode = 0, MatrixNode = 1, AecNode = 2, AutomixNode = 3 };

QJsonObject commonEntry(float gainDb, int groupId, bool inverse, bool mute)
{
    QJsonObject c;
    c.insert(QStringLiteral("gainDb"), floatText(gainDb));
    c.insert(QStringLiteral("groupId"), intText(groupId));
    c.insert(QStringLiteral("inverse"), boolText(inverse));
    c.insert(QStringLiteral("mute"), boolText(mute));
    return c;
}

QJsonObject node(const QJsonArray *commArr, const QJsonObject &obj, int portNum, int type)
{
    QJsonObject n;
    if (commArr)
        n.insert(QStringLiteral("commArr"), *commArr);
    n.insert(QStringLiteral("obj"), obj);
    n.insert(QStringLiteral("portNum"), intText(portNum));
    n.insert(QStringLiteral("type"), intText(type));
    return n;
}

// The first `count` channels; a channel the list lacks is written as a default one.
template<class Channel> QJsonObject bankNode(const QList<Channel *> &channels, int count)
{
    QJsonArray commArr;
    QJsonArray portArr;
    for (int i = 0; i < count; ++i) {
        const Channel *ch = i < channels.size() ? channels.at(i) : nullptr;
        QJsonArray procArr;
        if (ch) {
            commArr.append(commonEntry(ch->getGainDb(), ch->getGroupId(), ch->isInverse(), ch->isMute()));
            const QList<CBaseItem *> items = ch->getItems();
            for (const CBaseItem *item : items) {
                QJsonObject block;
                itemToJson(item, block);
                procArr.append(block);
            }
        } else {
            commArr.append(commonEntry(0.0f, -1, false, false));
        }
        QJsonObject port;
        port.insert(QStringLiteral("core"), intText(ch ? ch->getCore() : 0));
        port.insert(QStringLiteral("procArr"), procArr);
        portArr.append(port);
    }
    QJsonObject obj;
    obj.insert(QStringLiteral("portArr"), portArr);
    return node(&commArr, obj, count, BankNode);
}

QJsonObject automixNode(const AutomixNodeData &n)
{
    const QJsonArray commArr{commonEntry(n.getGainDb(), n.getGroupId(), n.isInverse(), n.isMute())};
    QJsonArray masks;
    const QList<qint64> maskList = n.getMaskList();
    for (qint64 m : maskList)
        masks.append(intText(m));
    QJsonObject obj;
    obj.insert(QStringLiteral("attackMs"), intText(n.getAttackMs()));
    obj.insert(QStringLiteral("chNumLimit"), intText(n.getChNumLimit()));
    obj.insert(QStringLiteral("decayDb"), floatText(n.getDecayDb()));
    obj.insert(QStringLiteral("duckAttackMs"), intText(n.getDuckAttackMs()));
    obj.insert(QStringLiteral("duckDb"), floatText(n.getDuckDb()));
    obj.insert(QStringLiteral("duckReleaseMs"), intText(n.getDuckReleaseMs()));
    obj.insert(QStringLiteral("holdMs"), intText(n.getHoldMs()));
    obj.insert(QStringLiteral("leaveLastOn"), boolText(n.isLeaveLastOn()));
    obj.insert(QStringLiteral("maskArr"), masks);
    obj.insert(QStringLiteral("mode"), intText(n.getMode()));
    obj.insert(QStringLiteral("nomAttenuate"), boolText(n.isNomAttenuate()));
    obj.insert(QStringLiteral("releaseMs"), intText(n.getReleaseMs()));
    obj.insert(QStringLiteral("slope"), floatText(n.getSlope()));
    obj.insert(QStringLiteral("trigDb"), floatText(n.getTrigDb()));
    return node(&commArr, obj, 1, AutomixNode);
}

QJsonArray intTextArray(const QList<int> &list)
{
    QJsonArray arr;
    for (int v : list)
        arr.append(intText(v));
    return arr;
}

QJsonObject aecNode(const AecNodeData &n)
{
    const QJsonArray commArr{commonEntry(n.getGainDb(), n.getGroupId(), n.isInverse(), n.isMute())};
    QJsonObject obj;
    obj.insert(QStringLiteral("aecLevel"), intText(n.getAecLevel()));
    obj.insert(QStringLiteral("ansLevel"), intText(n.getAnsLevel()));
    obj.insert(QStringLiteral("farArr"), intTextArray(n.getFarArr()));
    obj.insert(QStringLiteral("hasAec"), boolText(n.hasAec()));
    obj.insert(QStringLiteral("hasAgc"), boolText(n.hasAgc()));
    obj.insert(QStringLiteral("hasAns"), boolText(n.hasAns()));
    obj.insert(QStringLiteral("nearArr"), intTextArray(n.getNearArr()));
    return node(&commArr, obj, 1, AecNode);
}

// Rows 0 to outCount-1 of C columns. The column bound is the first row's length; crosspoints
// the matrix lacks (no matrix, fewer rows, shorter rows) are written off at code 0.
QJsonObject matrixNode(const MatrixNodeData *matrix, int columns, int outCount, bool withGains)
{
    const MatrixNodeData::Rows *rows = matrix ? &matrix->rows() : nullptr;
    const int bound = (rows && !rows->isEmpty()) ? rows->first().size() : 0;
    const QString on = QStringLiteral("0");
    const QString off = QStringLiteral("1");
    const QString zeroCode = QStringLiteral("0");
    QJsonArray portArr;
    for (int r = 0; r < outCount; ++r) {
        const QVector<MatrixCell> *row = (rows && r < rows->size()) ? &rows->at(r) : nullptr;
        const int usable = row ? qMin(bound, row->size()) : 0;
        QJsonArray muteArr;
        QJsonArray gainArr;
        for (int j = 0; j < columns; ++j) {
            if (j < usable) {
                const MatrixCell &cell = row->at(j);
                muteArr.append(cell.isOn() ? on : off);
                if (withGains)
                    gainArr.append(intText(dbToGainCode(cell.getGainDb())));
            } else {
                muteArr.append(off);
                if (withGains)
                    gainArr.append(zeroCode);
            }
        }
        QJsonObject rowObj;
        if (withGains)
            rowObj.insert(QStringLiteral("gainArr"), gainArr);
        rowObj.insert(QStringLiteral("mode"), boolText(matrix && matrix->modeAt(r)));
        rowObj.insert(QStringLiteral("muteArr"), muteArr);
        portArr.append(rowObj);
    }
    QJsonObject obj;
    obj.insert(QStringLiteral("portArr"), portArr);
    return node(nullptr, obj, outCount, MatrixNode);
}

template<class Channel>
void readBank(const QJsonObject &nodeObj, const QJsonObject &obj, const QString &namePrefix,
              QList<Channel *> &channels)
{
    const QJsonArray commArr = nodeObj.value(QLatin1String("commArr")).toArray();
    const QJsonArray portArr = obj.value(QLatin1String("portArr")).toArray();
    for (int i = 0; i < commArr.size(); ++i) {
        const QJsonObject c = commArr.at(i).toObject();
        auto *ch =
            new Channel(boolNum(c.value(QLatin1String("mute"))), toFloat(c.value(QLatin1String("gainDb"))),
                        boolNum(c.value(QLatin1String("inverse"))));
        ch->setGroupId(toInt(c.value(QLatin1String("groupId"))));
        ch->setName(namePrefix + QString::number(i + 1));
        // A missing port gives core 0 and an empty chain.
        const QJsonObject port = i < portArr.size() ? portArr.at(i).toObject() : QJsonObject();
        ch->setCore(toInt(port.value(QLatin1String("core"))));
        const QJsonArray procArr = port.value(QLatin1String("procArr")).toArray();
        QList<CBaseItem *> items;
        items.reserve(procArr.size());
        for (const QJsonValue &v : procArr) {
            if (CBaseItem *item = itemFromJson(v.toObject()))
                items.append(item);
        }
        ch->setItems(items);
        channels.append(ch);
    }
}

template<class Node> void readCommon(const QJsonObject &nodeObj, Node &n)
{
    const QJsonObject c = nodeObj.value(QLatin1String("commArr")).toArray().at(0).toObject();
    n.setGainDb(toFloat(c.value(QLatin1String("gainDb"))));
    n.setMute(boolNum(c.value(QLatin1String("mute"))));
    n.setInverse(boolNum(c.value(QLatin1String("inverse"))));
    n.setGroupId(toInt(c.value(QLatin1String("groupId"))));
}

} // namespace

QString DspConfigJson::write(const CDeviceDspData &d)
{
    const bool withGains = matrixGainCondition();
    const int inCount = qMax(0, d.m_deviceInfo.chNumIn);
    const int outCount = qMax(0, d.m_deviceInfo.chNumOut);
    const int mixCount = qMax(0, d.m_autoMixerChNum);
    const int aecCount = qMax(0, d.m_aecChNum);
    if (d.m_inputChannels.size() < inCount || d.m_outputChannels.size() < outCount ||
        d.m_automixNodes.size() < mixCount || d.m_aecNodes.size() < aecCount || !d.m_matrix) {
        qCWarning(lcDspModel) << "DSP configuration written with defaults for what it lacks:"
                              << d.m_inputChannels.size() << "of" << inCount << "inputs,"
                              << d.m_outputChannels.size() << "of" << outCount << "outputs,"
                              << d.m_automixNodes.size() << "of" << mixCount << "automixers,"
                              << d.m_aecNodes.size() << "of" << aecCount << "AEC nodes, matrix"
                              << (d.m_matrix ? "present" : "missing");
    }

    QJsonArray nodeArr;
    nodeArr.append(bankNode(d.m_inputChannels, inCount));
    for (int i = 0; i < mixCount; ++i) {
        const AutomixNodeData *n = i < d.m_automixNodes.size() ? d.m_automixNodes.at(i) : nullptr;
        nodeArr.append(automixNode(n ? *n : AutomixNodeData()));
    }
    for (int i = 0; i < aecCount; ++i) {
        const AecNodeData *n = i < d.m_aecNodes.size() ? d.m_aecNodes.at(i) : nullptr;
        if (n) {
            nodeArr.append(aecNode(*n));
        } else {
            AecNodeData blank;
            blank.initArrays(inCount);
            nodeArr.append(aecNode(blank));
        }
    }
    nodeArr.append(matrixNode(d.m_matrix, inCount + mixCount + aecCount, outCount, withGains));
    nodeArr.append(bankNode(d.m_outputChannels, outCount));

    QJsonArray groupArr;
    for (const DspGroupData &g : d.m_groups) {
        QJsonObject group;
        group.insert(QStringLiteral("gainDb"), floatText(g.gainDb));
        group.insert(QStringLiteral("mute"), boolText(g.mute));
        group.insert(QStringLiteral("name"), g.name);
        groupArr.append(group);
    }

    QJsonObject config;
    config.insert(QStringLiteral("customStr"), d.m_customStr);
    config.insert(QStringLiteral("groupArr"), groupArr);
    config.insert(QStringLiteral("nodeArr"), nodeArr);
    config.insert(QStringLiteral("sampleRate"), intText(d.m_sampleRate));
    config.insert(QStringLiteral("version"), intText(d.m_configVersion));

    QJsonObject top;
    top.insert(QStringLiteral("config"), config);
    top.insert(QStringLiteral("id"), intText(d.m_configIndex));
    top.insert(QStringLiteral("name"), d.m_configName);
    return compact(top);
}

QString DspConfigJson::structureProblem(const QJsonObject &config, int chNumIn, int chNumOut)
{
    const int inCount = qMax(0, chNumIn);
    const int outCount = qMax(0, chNumOut);
    const QJsonArray nodeArr = config.value(QLatin1String("nodeArr")).toArray();
    int aecCount = 0;
    int mixCount = 0;
    for (int p = 0; p < nodeArr.size(); ++p) {
        const QJsonObject n = nodeArr.at(p).toObject();
        const QJsonObject obj = n.value(QLatin1String("obj")).toObject();
        switch (toInt(n.value(QLatin1String("type")))) {
        case AecNode: {
            ++aecCount;
            const int nearCount = obj.value(QLatin1String("nearArr")).toArray().size();
            if (nearCount > inCount)
                return QStringLiteral("node %1: %2 near-end entries for %3 inputs")
                    .arg(p)
                    .arg(nearCount)
                    .arg(inCount);
            break;
        }
        case AutomixNode:
            ++mixCount;
            break;
        case MatrixNode: {
            const int columns = inCount + mixCount + aecCount;
            const QJsonArray portArr = obj.value(QLatin1String("portArr")).toArray();
            if (portArr.size() > outCount)
                return QStringLiteral("matrix: %1 rows for %2 outputs").arg(portArr.size()).arg(outCount);
            for (int r = 0; r < portArr.size(); ++r) {
                const int size = portArr.at(r).toObject().value(QLatin1String("muteArr")).toArray().size();
                if (size != columns)
                    return QStringLiteral("matrix row %1: %2 crosspoints, expected %3")
                        .arg(r)
                        .arg(size)
                        .arg(columns);
            }
            break;
        }
        default:
            break;
        }
    }
    return QString();
}

bool DspConfigJson::check(const QString &jsonText, int chNumIn, int chNumOut)
{
    const QJsonDocument doc = QJsonDocument::fromJson(jsonText.toUtf8());
    if (!doc.isObject())
        return false;
    const QJsonValue config = doc.object().value(QLatin1String("config"));
    return config.isObject() && structureProblem(config.toObject(), chNumIn, chNumOut).isEmpty();
}

bool DspConfigJson::read(const QString &jsonText, const QString &deviceVersion, CDeviceDspData &d)
{
    d.clear();
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(jsonText.toUtf8(), &parseError);
    if (!doc.isObject()) {
        qCWarning(lcDspModel) << "DSP configuration refused: not a JSON object"
                              << (doc.isNull() ? parseError.errorString() : QString());
        return false;
    }
    const QJsonValue configValue = doc.object().value(QLatin1String("config"));
    if (!configValue.isObject()) {
        qCWarning(lcDspModel) << "DSP configuration refused: no \"config\" object";
        return false;
    }
    const QJsonObject config = configValue.toObject();
    const int inCount = qMax(0, d.m_deviceInfo.chNumIn);
    const int outCount = qMax(0, d.m_deviceInfo.chNumOut);
    const QString problem = structureProblem(config, inCount, outCount);
    if (!problem.isEmpty()) {
        qCWarning(lcDspModel) << "DSP configuration refused:" << problem;
        return false;
    }

    const bool withGains = matrixGainCondition();
    // Up to that firmware the device leaves the position bits out of the mask words.
    const bool addMaskPosition = compareVersions(deviceVersion, g_automixMaskPositionVersion) <= 0;

    d.m_configVersion = toInt(config.value(QLatin1String("version")));
    d.m_sampleRate = toInt(config.value(QLatin1String("sampleRate")));
    d.m_customStr = text(config.value(QLatin1String("customStr")));

    const QJsonArray groupArr = config.value(QLatin1String("groupArr")).toArray();
    for (int i = 0; i < groupArr.size(); ++i) {
        const QJsonObject g = groupArr.at(i).toObject();
        DspGroupData group;
        group.gainDb = toFloat(g.value(QLatin1String("gainDb")));
        group.mute = boolExact(g.value(QLatin1String("mute")));
        group.name = text(g.value(QLatin1String("name")));
        if (group.name.isEmpty())
            group.name = QStringLiteral("Group") + QString::number(i + 1);
        d.m_groups.append(group);
    }

    const QJsonArray nodeArr = config.value(QLatin1String("nodeArr")).toArray();
    for (int p = 0; p < nodeArr.size(); ++p) {
        const QJsonObject n = nodeArr.at(p).toObject();
        const QJsonObject obj = n.value(QLatin1String("obj")).toObject();
        switch (toInt(n.value(QLatin1String("type")))) {
        case BankNode:
            if (p == 0)
                readBank(n, obj, QStringLiteral("input_"), d.m_inputChannels);
            else
                readBank(n, obj, QStringLiteral("output_"), d.m_outputChannels);
            break;
        case MatrixNode: {
            // Sized by the nodes met so far; structureProblem() has checked every row against it.
            const int columns = inCount + d.m_aecChNum + d.m_autoMixerChNum;
            delete d.m_matrix;
            d.m_matrix = new MatrixNodeData(columns, outCount);
            MatrixNodeData::Rows &rows = d.m_matrix->rows();
            const QJsonArray portArr = obj.value(QLatin1String("portArr")).toArray();
            for (int r = 0; r < portArr.size() && r < rows.size(); ++r) {
                const QJsonObject rowObj = portArr.at(r).toObject();
                d.m_matrix->setModeAt(r, boolNum(rowObj.value(QLatin1String("mode"))));
                const QJsonArray muteArr = rowObj.value(QLatin1String("muteArr")).toArray();
                const QJsonArray gainArr = rowObj.value(QLatin1String("gainArr")).toArray();
                QVector<MatrixCell> &row = rows[r];
                for (int j = 0; j < columns && j < muteArr.size(); ++j) {
                    row[j].setOn(toInt(muteArr.at(j)) == 0);
                    if (withGains)
                        row[j].setGainDb(gainCodeToDb(j < gainArr.size() ? toInt(gainArr.at(j)) : 0));
                }
            }
            break;
        }
        case AecNode: {
            ++d.m_aecChNum;
            auto *aec = new AecNodeData;
            d.m_aecNodes.append(aec);
            aec->initArrays(inCount);
            readCommon(n, *aec);
            aec->setHasAec(boolNum(obj.value(QLatin1String("hasAec"))));
            aec->setHasAgc(boolNum(obj.value(QLatin1String("hasAgc"))));
            aec->setHasAns(boolNum(obj.value(QLatin1String("hasAns"))));
            aec->setAecLevel(toInt(obj.value(QLatin1String("aecLevel"))));
            aec->setAnsLevel(toInt(obj.value(QLatin1String("ansLevel"))));
            const QJsonArray nearArr = obj.value(QLatin1String("nearArr")).toArray();
            const QJsonArray farArr = obj.value(QLatin1String("farArr")).toArray();
            for (int i = 0; i < nearArr.size(); ++i) {
                aec->setNearAt(i, toInt(nearArr.at(i)));
                aec->setFarAt(i, i < farArr.size() ? toInt(farArr.at(i)) : 0);
            }
            break;
        }
        case AutomixNode: {
            ++d.m_autoMixerChNum;
            auto *mix = new AutomixNodeData;
            d.m_automixNodes.append(mix);
            readCommon(n, *mix);
            mix->setAttackMs(toInt(obj.value(QLatin1String("attackMs"))));
            mix->setChNumLimit(toInt(obj.value(QLatin1String("chNumLimit"))));
            mix->setDecayDb(toFloat(obj.value(QLatin1String("decayDb"))));
            mix->setDuckAttackMs(toInt(obj.value(QLatin1String("duckAttackMs"))));
            mix->setDuckDb(toFloat(obj.value(QLatin1String("duckDb"))));
            mix->setDuckReleaseMs(toInt(obj.value(QLatin1String("duckReleaseMs"))));
            mix->setHoldMs(toInt(obj.value(QLatin1String("holdMs"))));
            mix->setLeaveLastOn(boolNum(obj.value(QLatin1String("leaveLastOn"))));
            mix->setMode(toInt(obj.value(QLatin1String("mode"))));
            mix->setNomAttenuate(boolNum(obj.value(QLatin1String("nomAttenuate"))));
            mix->setReleaseMs(toInt(obj.value(QLatin1String("releaseMs"))));
            mix->setSlope(toFloat(obj.value(QLatin1String("slope"))));
            mix->setTrigDb(toFloat(obj.value(QLatin1String("trigDb"))));
            const QJsonArray maskArr = obj.value(QLatin1String("maskArr")).toArray();
            mix->initMaskList(maskArr.size());
            for (int i = 0; i < maskArr.size(); ++i) {
                qint64 mask = toInt64AutoBase(maskArr.at(i));
                if (addMaskPosition)
                    mask |= static_cast<qint64>(static_cast<quint64>(i) << 21);
                mix->setMaskAt(i, mask);
            }
            break;
        }
        default:
            break;
        }
    }
    return true;
}
