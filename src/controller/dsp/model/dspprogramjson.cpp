/*
 * Turns the JSON text of a stored program into a device configuration. read() parses the text and
 * passes the node list to sizeProblem(), so that a refusal comes before the configuration is
 * touched. It then walks the nodes in order: a type "0" node at position 0 gives the inputs, later
 * ones the outputs, type "1" the matrix and type "2" an echo-cancellation node. readBank() makes a
 * bank's channels and readChain() the blocks of each. Order matters, because echo-cancellation
 * nodes are sized from the input count that node 0 sets.
 */
#include "dsp/model/dspprogramjson.h"

#include "dsp/model/aecnodedata.h"
#include "dsp/model/blockjson.h"
#include "dsp/model/cbaseitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"
#include "dsp/model/dspglobals.h"
#include "dsp/model/dspjsonvalues.h"
#include "dsp/model/dsplimits.h"
#include "dsp/model/gaincode.h"
#include "dsp/model/matrixnodedata.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace DspJson;

namespace {

// Mask bits 0 to 7 name inputs 1 to 8.
constexpr int kMaskBits = 8;

bool nonZero(const QJsonValue &v)
{
    return toInt(v) != 0;
}

// Looks at the element's own type, not at the "type" inside its "obj", which readChain() copies
// into the band's parameters.
bool isBandElement(const QJsonValue &v)
{
    return text(v.toObject().value(QLatin1String("type"))) == QLatin1String("0");
}

// One port's "procArr": the leading run of band elements becomes one EQ block, the other blocks
// follow; bands after the run are dropped.
QList<CBaseItem *> readChain(const QJsonArray &procArr)
{
    QList<CBaseItem *> items;
    // Both loops share i, so the second goes on where the first stopped. For the types 0, 0, 5, 0,
    // 3 the first two elements make the EQ, 5 and 3 become blocks of their own and the fourth
    // element is skipped.
    int i = 0;
    QJsonArray bypassArr;
    QJsonArray eqArr;
    for (; i < procArr.size() && isBandElement(procArr.at(i)); ++i) {
        const QJsonObject band = procArr.at(i).toObject();
        const QJsonObject values = band.value(QLatin1String("obj")).toObject();
        // Appended even when the band has no "bypass", which keeps bypassArr and eqArr in step:
        // the same index means the same band in both.
        bypassArr.append(band.value(QLatin1String("bypass")));
        QJsonObject bandObj;
        for (const char *key : {"dbGain", "freq0", "qBwS", "type"}) {
            const QJsonValue v = values.value(QLatin1String(key));
            // An absent parameter stays absent instead of getting a made-up value.
            if (!v.isUndefined())
                bandObj.insert(QLatin1String(key), v);
        }
        eqArr.append(bandObj);
    }
    if (!eqArr.isEmpty()) {
        QJsonObject params;
        params.insert(QStringLiteral("bypassArr"), bypassArr);
        params.insert(QStringLiteral("eqArr"), eqArr);
        QJsonObject block;
        // Each band's own bypass flag is already in bypassArr, so the block around the bands gets
        // a fixed "0".
        block.insert(QStringLiteral("bypass"), QStringLiteral("0"));
        block.insert(QStringLiteral("core"), QStringLiteral("-1"));
        block.insert(QStringLiteral("groupId"), QStringLiteral("-1"));
        block.insert(QStringLiteral("obj"), params);
        block.insert(QStringLiteral("type"), QStringLiteral("0"));
        if (CBaseItem *eq = itemFromJson(block))
            items.append(eq);
    }
    for (; i < procArr.size(); ++i) {
        if (isBandElement(procArr.at(i)))
            continue;
        QJsonObject element = procArr.at(i).toObject();
        // Replaces whatever group and core the element was stored with, so these blocks carry the
        // same values as the EQ built above.
        element.insert(QStringLiteral("groupId"), QStringLiteral("-1"));
        element.insert(QStringLiteral("core"), QStringLiteral("-1"));
        // An element that itemFromJson() returns null for is left out, and the blocks after it
        // move up.
        if (CBaseItem *item = itemFromJson(element))
            items.append(item);
    }
    return items;
}

// The length of commArr decides how many channels are made; portArr only supplies their blocks.
// With four entries in commArr and two in portArr, the last two channels get an empty chain.
// Channels are appended, so several output nodes fill one list in node order.
template<class Channel> void readBank(const QJsonObject &node, QList<Channel *> &channels)
{
    const QJsonArray commArr = node.value(QLatin1String("commArr")).toArray();
    const QJsonArray portArr =
        node.value(QLatin1String("obj")).toObject().value(QLatin1String("portArr")).toArray();
    for (int i = 0; i < commArr.size(); ++i) {
        const QJsonObject c = commArr.at(i).toObject();
        auto *ch =
            new Channel(nonZero(c.value(QLatin1String("mute"))), toFloat(c.value(QLatin1String("gainDb"))),
                        nonZero(c.value(QLatin1String("inverse"))));
        const QJsonObject port = i < portArr.size() ? portArr.at(i).toObject() : QJsonObject();
        ch->setItems(readChain(port.value(QLatin1String("procArr")).toArray()));
        channels.append(ch);
    }
}

// Empty when a chain is one a device runs: no more blocks than a chain holds (the leading bands
// make one), no FIR larger than a block holds.
QString chainProblem(const QJsonArray &procArr)
{
    // Has to count the way readChain() builds, so the two must change together: the types 0, 0, 5,
    // 0, 3 count as three blocks here and give at most three there.
    int blocks = 0;
    for (int i = 0; i < procArr.size(); ++i) {
        const bool band = isBandElement(procArr.at(i));
        if (band && i > 0)
            continue; // joins the leading EQ or is dropped
        if (++blocks > DspLimits::kChainBlocks)
            return QStringLiteral("more than %1 blocks").arg(DspLimits::kChainBlocks);
        const QJsonObject element = procArr.at(i).toObject();
        if (text(element.value(QLatin1String("type"))) != QLatin1String("5"))
            continue;
        const QJsonObject params = element.value(QLatin1String("obj")).toObject();
        // The declared maxTaps and the real length of "arr" are separate values in the text, so
        // each is held to the limit by itself.
        const int maxTaps = toInt(params.value(QLatin1String("maxTaps")));
        if (maxTaps < 0 || maxTaps > DspLimits::kFirTaps ||
            params.value(QLatin1String("arr")).toArray().size() > DspLimits::kFirTaps)
            return QStringLiteral("FIR of %1 taps").arg(maxTaps);
    }
    return QString();
}

// Empty when the program fits what the model's family holds (the sizes below are what the reader
// allocates from), else why it does not.
QString sizeProblem(const QJsonArray &nodeArr, const QString &model)
{
    const int channels = DspLimits::channelLimit(model);
    int aecNodes = 0;
    int outputs = 0;
    for (int p = 0; p < nodeArr.size(); ++p) {
        const QJsonObject node = nodeArr.at(p).toObject();
        const QString type = text(node.value(QLatin1String("type")));
        const int ports = toInt(node.value(QLatin1String("portNum")));
        // The two counts feed different sizes: portNum the channel numbers and the matrix, the
        // length of commArr the channel objects that readBank() creates. Reaching the limit
        // exactly is allowed.
        const int bank = node.value(QLatin1String("commArr")).toArray().size();
        if (ports > channels || bank > channels)
            return QStringLiteral("node %1: more than %2 channels").arg(p).arg(channels);
        // Output banks all go into one list, so their sum is what counts: with a limit of 8, banks
        // of 5 and 4 make 9 and are refused although each would fit alone.
        if (type == QLatin1String("0") && p > 0 && (outputs += bank) > channels)
            return QStringLiteral("more than %1 outputs").arg(channels);
        if (type == QLatin1String("2") && ++aecNodes > DspLimits::kAecNodes)
            return QStringLiteral("more than %1 echo-cancellation nodes").arg(DspLimits::kAecNodes);
        if (type != QLatin1String("0"))
            continue;
        const QJsonArray portArr =
            node.value(QLatin1String("obj")).toObject().value(QLatin1String("portArr")).toArray();
        for (int i = 0; i < portArr.size(); ++i) {
            const QJsonArray procArr = portArr.at(i).toObject().value(QLatin1String("procArr")).toArray();
            const QString problem = chainProblem(procArr);
            if (!problem.isEmpty())
                return QStringLiteral("node %1, port %2: %3").arg(p).arg(i).arg(problem);
        }
    }
    // The matrix: the first node's ports and the echo-cancellation column by the last node's.
    const qint64 columns = qint64(qMax(0, toInt(nodeArr.at(0).toObject().value(QLatin1String("portNum"))))) +
                           (nodeArr.size() > 3);
    // Negative port numbers count as 0, and the product below is formed in 64 bits. Four nodes
    // with 8 ports on the first and 8 on the last give (8 + 1) x 8 = 72 crosspoints.
    const qint64 rows =
        qMax(0, toInt(nodeArr.at(nodeArr.size() - 1).toObject().value(QLatin1String("portNum"))));
    if (columns * rows > DspLimits::crosspointLimit(model))
        return QStringLiteral("matrix of %1 x %2 crosspoints").arg(columns).arg(rows);
    return QString();
}

} // namespace

// The model already set in d picks the limits, so it has to be filled in before the call.
bool DspProgramJson::read(const QString &configText, CDeviceDspData &d)
{
    QString jsonText = configText;
    // Renames on the raw text before parsing, so the blocks need no second name for the key; the
    // replacement reaches every place where the word occurs, not just keys.
    jsonText.replace(QLatin1String("triggerDb"), QLatin1String("trigDb"));
    qDebug().noquote() << QStringLiteral("msgJson ") + jsonText;
    const QJsonDocument doc = QJsonDocument::fromJson(jsonText.toUtf8());
    if (!doc.isObject()) {
        qCWarning(lcDspModel) << "stored program refused: its configuration is not a JSON object";
        return false;
    }
    const QJsonObject config = doc.object();
    const QJsonArray nodeArr = config.value(QLatin1String("nodeArr")).toArray();
    const QString problem = sizeProblem(nodeArr, d.m_deviceInfo.model);
    if (!problem.isEmpty()) {
        qCWarning(lcDspModel).noquote() << "stored program refused:" << problem;
        return false;
    }

    // From here on d is changed, so a new reason to refuse a program belongs above this line.
    d.m_configVersion = 4;
    d.m_sampleRate = toInt(config.value(QLatin1String("sampleRate")));
    d.m_customStr.clear();
    // Groups are not taken from the text. These sixteen default ones are appended, which is why d
    // has to arrive without any.
    for (int n = 0; n < 16; ++n)
        d.m_groups.append(DspGroupData());

    // The matrix is sized by the first and last node's position, whatever their types;
    // sizeProblem() has checked the same two numbers.
    const int firstPorts = toInt(nodeArr.at(0).toObject().value(QLatin1String("portNum")));
    const int lastPorts = toInt(nodeArr.at(nodeArr.size() - 1).toObject().value(QLatin1String("portNum")));
    // However many echo-cancellation nodes the program holds, they share one matrix column.
    const int aecColumn = nodeArr.size() > 3 ? 1 : 0;

    for (int p = 0; p < nodeArr.size(); ++p) {
        const QJsonObject node = nodeArr.at(p).toObject();
        const QString type = text(node.value(QLatin1String("type")));
        const QJsonObject obj = node.value(QLatin1String("obj")).toObject();
        if (type == QLatin1String("0") && p == 0) {
            d.m_deviceInfo.chNumIn = firstPorts;
            readBank(node, d.m_inputChannels);
        } else if (type == QLatin1String("0")) {
            d.m_deviceInfo.chNumOut = toInt(node.value(QLatin1String("portNum")));
            readBank(node, d.m_outputChannels);
        } else if (type == QLatin1String("2")) {
            ++d.m_aecChNum;
            auto *aec = new AecNodeData;
            d.m_aecNodes.append(aec);
            // Uses the input count that node 0 set earlier in this loop, and has to come before
            // the index setters below, which depend on that size.
            aec->initArrays(d.m_deviceInfo.chNumIn);
            aec->setHasAec(toInt(obj.value(QLatin1String("hasAec"))) == 1);
            aec->setHasAgc(toInt(obj.value(QLatin1String("hasAgc"))) == 1);
            aec->setHasAns(toInt(obj.value(QLatin1String("hasAns"))) == 1);
            aec->setAecLevel(toInt(obj.value(QLatin1String("aecLevel"))));
            aec->setAnsLevel(toInt(obj.value(QLatin1String("ansLevel"))));
            const qint64 nearMask = toInt64AutoBase(obj.value(QLatin1String("nearMask")));
            const qint64 farMask = toInt64AutoBase(obj.value(QLatin1String("farMask")));
            // Bits for inputs the bank does not have are dropped by the index setters.
            for (int k = 0; k < kMaskBits; ++k) {
                // A mask of 5 (binary 101) sets inputs 0 and 2 to 1 and the other six to 0.
                aec->setNearAt(k, (nearMask >> k) & 1 ? 1 : 0);
                aec->setFarAt(k, (farMask >> k) & 1 ? 1 : 0);
            }
        } else if (type == QLatin1String("1")) {
            // A later matrix node replaces an earlier one, which is freed here; deleting a null
            // pointer does nothing.
            delete d.m_matrix;
            d.m_matrix = new MatrixNodeData(firstPorts + aecColumn, lastPorts);
            MatrixNodeData::Rows &rows = d.m_matrix->rows();
            const int columns = d.m_matrix->getInNum();
            const QJsonArray portArr = obj.value(QLatin1String("portArr")).toArray();
            if (portArr.size() > rows.size())
                qCWarning(lcDspModel) << "stored program: matrix rows beyond" << rows.size() << "ignored";
            // The matrix keeps the size its port counts gave it, so a longer portArr is cut off
            // and a shorter one leaves the remaining rows as constructed.
            for (int r = 0; r < portArr.size() && r < rows.size(); ++r) {
                const QJsonObject rowObj = portArr.at(r).toObject();
                d.m_matrix->setModeAt(r, toInt(rowObj.value(QLatin1String("mode"))) == 1);
                const QJsonArray muteArr = rowObj.value(QLatin1String("muteArr")).toArray();
                const QJsonArray gainArr = rowObj.value(QLatin1String("gainDbArr")).toArray();
                if (muteArr.size() > columns)
                    qCWarning(lcDspModel)
                        << "stored program: matrix row" << r << "crosspoints beyond" << columns << "ignored";
                QVector<MatrixCell> &row = rows[r];
                for (int j = 0; j < muteArr.size() && j < columns; ++j) {
                    // The text stores mutes while the cell stores "on", so a mute of 0 switches
                    // the crosspoint on. Cells beyond the end of muteArr are not touched.
                    row[j].setOn(toInt(muteArr.at(j)) == 0);
                    // Code 8 gives +2 dB and code 52 gives -(52 - 48) * 0.25 = -1 dB; a missing
                    // gain is read as code 0, which is 0 dB.
                    row[j].setGainDb(gainCodeToDb(j < gainArr.size() ? toInt(gainArr.at(j)) : 0));
                }
            }
        }
    }
    return true;
}
