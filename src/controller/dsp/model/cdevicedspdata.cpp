/*
 * Holds the whole DSP configuration of a device: channels, groups, AEC and automix nodes, and the
 * matrix that joins them. The object owns all of these through raw pointers. A configuration text
 * is first read into a staged object, and takeLoaded swaps the result in only after the read
 * succeeded, so a failed read leaves the current content alone. The node methods keep the node
 * lists, their counts and the matrix columns in step.
 */
#include "dsp/model/cdevicedspdata.h"

#include "dsp/model/aecnodedata.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/blockmessages.h"
#include "dsp/model/cbaseitem.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"
#include "dsp/model/dspconfigjson.h"
#include "dsp/model/dspglobals.h"
#include "dsp/model/dspjsonvalues.h"
#include "dsp/model/dsplimits.h"
#include "dsp/model/dspprogramjson.h"
#include "dsp/model/gaincode.h"
#include "dsp/model/matrixnodedata.h"

#include <QDebug>

#include <climits>
#include <utility>

namespace {

// The version the reader is given when one configuration is copied into another: mask words
// are taken as they stand.
const QString kCopyDeviceVersion = QStringLiteral("3.1.3");

// Subtracts the reserved length (maxNum) of every delay block in the channels from the budget,
// bypassed blocks included. Two delays of 48000 against a budget of 192000 leave 96000. Once less
// than 1 sample is left the answer is 0 and the rest is not looked at.
template<class Channel> qint64 reservedDelay(const QList<Channel *> &channels, qint64 budget)
{
    for (const Channel *ch : channels) {
        if (!ch)
            continue;
        const QList<CBaseItem *> items = ch->getItems();
        for (const CBaseItem *item : items) {
            if (item->getType() != CBaseItem::Delay)
                continue;
            budget -= item->paramInt2();
            if (budget < 1)
                return 0;
        }
    }
    return budget;
}

template<class Channel> void printChannels(const char *title, const QList<Channel *> &channels)
{
    qDebug().noquote() << title;
    for (int i = 0; i < channels.size(); ++i) {
        const Channel *ch = channels.at(i);
        qDebug().noquote() << QStringLiteral("\tch -%1 core=%2 groupId=%3 blockStr=")
                                  .arg(i)
                                  .arg(ch->getCore())
                                  .arg(ch->getGroupId());
        const QList<CBaseItem *> items = ch->getItems();
        for (const CBaseItem *item : items)
            qDebug().noquote() << QStringLiteral("\t\t") + blockLogText(item);
    }
}

} // namespace

CDeviceDspData::CDeviceDspData() = default;

CDeviceDspData::~CDeviceDspData()
{
    clear();
}

// Empties the configuration but leaves the device info, the I2S and network channel counts, the
// configuration version and the custom text as they are.
void CDeviceDspData::clear()
{
    m_sampleRate = 48000;
    m_aecChNum = 0;
    m_autoMixerChNum = 0;
    qDeleteAll(m_inputChannels);
    m_inputChannels.clear();
    qDeleteAll(m_aecNodes);
    m_aecNodes.clear();
    qDeleteAll(m_automixNodes);
    m_automixNodes.clear();
    qDeleteAll(m_outputChannels);
    m_outputChannels.clear();
    delete m_matrix;
    // Must be null after the delete: the node methods and printData test this pointer, and
    // buildDefaultChannels and a later clear delete it again.
    m_matrix = nullptr;
    m_groups.clear();
}

// Copies the description of the device and the I2S and network counts, none of the configuration.
// A member of DspDeviceInfo that is not listed here keeps the target's value.
void CDeviceDspData::copyDeviceFieldsTo(CDeviceDspData &target) const
{
    DspDeviceInfo &info = target.m_deviceInfo;
    info.funcList = m_deviceInfo.funcList;
    info.chNumIn = m_deviceInfo.chNumIn;
    info.model = m_deviceInfo.model;
    info.chNumOut = m_deviceInfo.chNumOut;
    info.memory = m_deviceInfo.memory;
    info.dspVer = m_deviceInfo.dspVer;
    info.version = m_deviceInfo.version;
    target.m_i2sChInNum = m_i2sChInNum;
    target.m_netChInNum = m_netChInNum;
    target.m_i2sChOutNum = m_i2sChOutNum;
    target.m_netChOutNum = m_netChOutNum;
}

// Scalars are copied, owned content is swapped. Device info and the I2S and network counts are not
// taken over; a caller that wants them, such as copyTo, assigns them itself.
void CDeviceDspData::takeLoaded(CDeviceDspData &loaded)
{
    m_configVersion = loaded.m_configVersion;
    m_sampleRate = loaded.m_sampleRate;
    m_customStr = loaded.m_customStr;
    m_aecChNum = loaded.m_aecChNum;
    m_autoMixerChNum = loaded.m_autoMixerChNum;
    // The old content moves to `loaded`, whose destructor deletes it.
    std::swap(m_inputChannels, loaded.m_inputChannels);
    std::swap(m_aecNodes, loaded.m_aecNodes);
    std::swap(m_automixNodes, loaded.m_automixNodes);
    std::swap(m_outputChannels, loaded.m_outputChannels);
    std::swap(m_matrix, loaded.m_matrix);
    std::swap(m_groups, loaded.m_groups);
}

// Copies by writing this configuration as JSON and reading it into a staged object, so the target
// gets channels, blocks and nodes of its own and no pointer is shared. Returns false for a null
// target, for this object itself and when the text cannot be read back.
bool CDeviceDspData::copyTo(CDeviceDspData *target) const
{
    if (!target || target == this)
        return false;
    const QString text = toJson();
    CDeviceDspData staged;
    staged.m_deviceInfo = target->m_deviceInfo;
    // Done before the read so that the reader finds the source's device description in the staged
    // object, not the target's.
    copyDeviceFieldsTo(staged);
    if (!DspConfigJson::read(text, kCopyDeviceVersion, staged)) {
        qCWarning(lcDspModel) << "copyTo: the configuration could not be read back; target kept";
        return false;
    }
    target->m_deviceInfo = staged.m_deviceInfo;
    target->m_i2sChInNum = staged.m_i2sChInNum;
    target->m_netChInNum = staged.m_netChInNum;
    target->m_i2sChOutNum = staged.m_i2sChOutNum;
    target->m_netChOutNum = staged.m_netChOutNum;
    target->takeLoaded(staged);
    return true;
}

// The reading half of copyTo, for a text that already exists. Unlike fromJson it uses the fixed
// copy version and also takes the device info and the I2S and network counts back from the staged
// object.
bool CDeviceDspData::takeCopyText(const QString &text)
{
    CDeviceDspData staged;
    staged.m_deviceInfo = m_deviceInfo;
    copyDeviceFieldsTo(staged);
    if (!DspConfigJson::read(text, kCopyDeviceVersion, staged)) {
        qCWarning(lcDspModel) << "takeCopyText: the text could not be read; configuration kept";
        return false;
    }
    m_deviceInfo = staged.m_deviceInfo;
    m_i2sChInNum = staged.m_i2sChInNum;
    m_netChInNum = staged.m_netChInNum;
    m_i2sChOutNum = staged.m_i2sChOutNum;
    m_netChOutNum = staged.m_netChOutNum;
    takeLoaded(staged);
    return true;
}

// Gives the target this device's description and a default configuration in place of this object's
// own. buildDefaultChannels appends, so the target should hold no groups or channels before the
// call.
void CDeviceDspData::copyDeviceInfoTo(CDeviceDspData *target) const
{
    if (!target || target == this)
        return;
    copyDeviceFieldsTo(*target);
    target->buildDefaultChannels();
}

// Builds the start configuration from the device info, whose channel counts must be set
// beforehand. With chNumIn 4 the inputs are named input_1 to input_4, all unmuted at 0 dB on core
// 0. Only the matrix is replaced; groups and channels are added to the lists.
void CDeviceDspData::buildDefaultChannels()
{
    for (int n = 1; n <= 16; ++n) {
        DspGroupData group;
        group.name = QStringLiteral("Group") + QString::number(n);
        m_groups.append(group);
    }
    for (int n = 1; n <= m_deviceInfo.chNumIn; ++n) {
        auto *ch = new CInputChannel(false, 0.0f, false);
        ch->setCore(0);
        ch->setName(QStringLiteral("input_") + QString::number(n));
        m_inputChannels.append(ch);
    }
    for (int n = 1; n <= m_deviceInfo.chNumOut; ++n) {
        auto *ch = new COutputChannel(false, 0.0f, false);
        ch->setCore(0);
        ch->setName(QStringLiteral("output_") + QString::number(n));
        m_outputChannels.append(ch);
    }
    delete m_matrix;
    m_matrix = new MatrixNodeData(m_deviceInfo.chNumIn, m_deviceInfo.chNumOut);
    // The row has to be taken by reference, or the gains would be set on a copy.
    for (auto &row : m_matrix->rows()) {
        for (MatrixCell &cell : row)
            cell.setGainDb(gainCodeToDb(0));
    }
    m_configVersion = 4;
}

// Tells how many milliseconds of delay can still be reserved: the sample rate is this object's,
// while the model and the channels are the other's. With a budget of 192000 samples, 96000
// reserved and 48000 Hz, the result is 96000 / 48 = 2000 ms. The budget of a tenth of the sample
// rate is 4800 samples at 48000 Hz, or 100 ms.
int CDeviceDspData::freeDelayMs(const CDeviceDspData *other) const
{
    // Below 1000 Hz the divisor would be 0.
    if (!other || m_sampleRate < 1000)
        return 0;
    const QString &model = other->m_deviceInfo.model;
    qint64 budget = 3072000;
    if (model == QLatin1String("pyx4da"))
        budget = m_sampleRate / 10;
    else if (model == QLatin1String("pyx2d") || model == QLatin1String("pyx2dp") ||
             model == QLatin1String("pyx4d") || model == QLatin1String("pyx4dp"))
        budget = 192000;
    budget = reservedDelay(other->m_inputChannels, budget);
    if (budget < 1)
        return 0;
    // The outputs draw on what the inputs left over, so both share one budget.
    budget = reservedDelay(other->m_outputChannels, budget);
    if (budget < 1)
        return 0;
    // Negative reservations can only raise the budget; keep the result an int.
    return static_cast<int>(qMin<qint64>(budget / (m_sampleRate / 1000), INT_MAX));
}

// Matrix columns run in the order device inputs, automix nodes, AEC nodes. This is the first
// column after the inputs, held between 0 and the model's channel limit; the add and remove
// methods all count from it.
int CDeviceDspData::firstNodeColumn() const
{
    return qBound(0, m_deviceInfo.chNumIn, DspLimits::channelLimit(m_deviceInfo.model));
}

// Takes over the node and gives it the column behind all others. With 8 inputs, 1 automix and 2
// AEC nodes that is column 11, provided the channel limit is at least 8. Null is ignored.
void CDeviceDspData::addAecNode(AecNodeData *node)
{
    if (!node)
        return;
    // Worked out before the count goes up; afterwards it would point one column too far.
    const int column = firstNodeColumn() + qMax(0, m_autoMixerChNum) + qMax(0, m_aecChNum);
    m_aecNodes.append(node);
    m_aecChNum = qMax(0, m_aecChNum) + 1;
    if (m_matrix)
        m_matrix->insertColumn(column);
}

// Takes over the node and places its column after the automix nodes but before the AEC ones. With
// 8 inputs and 1 automix node the new column is 9, the place where the first AEC column was.
void CDeviceDspData::addAutomixNode(AutomixNodeData *node)
{
    if (!node)
        return;
    const int column = firstNodeColumn() + qMax(0, m_autoMixerChNum);
    m_automixNodes.append(node);
    m_autoMixerChNum = qMax(0, m_autoMixerChNum) + 1;
    if (m_matrix)
        m_matrix->insertColumn(column);
}

// Deletes AEC node k along with its column. With 8 inputs and 1 automix node, k = 1 removes column
// 10. An index outside the list changes nothing and gives false.
bool CDeviceDspData::removeAecNode(int k)
{
    if (k < 0 || k >= m_aecNodes.size())
        return false;
    delete m_aecNodes.takeAt(k);
    m_aecChNum = qMax(0, m_aecChNum - 1);
    if (m_matrix)
        m_matrix->removeColumn(firstNodeColumn() + qMax(0, m_autoMixerChNum) + k);
    return true;
}

bool CDeviceDspData::removeAutomixNode(int k)
{
    if (k < 0 || k >= m_automixNodes.size())
        return false;
    delete m_automixNodes.takeAt(k);
    m_autoMixerChNum = qMax(0, m_autoMixerChNum - 1);
    // Automix columns start right after the inputs, so k alone is the offset and the lowered count
    // does not matter.
    if (m_matrix)
        m_matrix->removeColumn(firstNodeColumn() + k);
    return true;
}

// This and the next two look for an exact, case-sensitive name in the device's function list.
bool CDeviceDspData::hasRtc() const
{
    return m_deviceInfo.funcList.contains(QStringLiteral("rtc"));
}

bool CDeviceDspData::hasAutomix() const
{
    return m_deviceInfo.funcList.contains(QStringLiteral("automix"));
}

bool CDeviceDspData::hasFir() const
{
    return m_deviceInfo.funcList.contains(QStringLiteral("fir"));
}

QString CDeviceDspData::toJson() const
{
    return DspConfigJson::write(*this);
}

// Reads into a staged object that knows this device's info, then swaps the content in. On failure
// nothing here changes; on success the device info and the I2S and network counts still stay this
// object's own.
bool CDeviceDspData::fromJson(const QString &text, const QString &deviceVersion)
{
    CDeviceDspData staged;
    staged.m_deviceInfo = m_deviceInfo;
    if (!DspConfigJson::read(text, deviceVersion, staged))
        return false;
    takeLoaded(staged);
    return true;
}

// Tests the text against this device's channel counts and model without loading it.
bool CDeviceDspData::checkConfigJson(const QString &text) const
{
    return DspConfigJson::check(text, m_deviceInfo.chNumIn, m_deviceInfo.chNumOut, m_deviceInfo.model);
}

// The reader works on this object directly, with no staging in between, so what is left after a
// false result is up to the reader.
bool CDeviceDspData::fromProgramJson(const QString &text)
{
    return DspProgramJson::read(text, *this);
}

// Writes the whole configuration to the debug output, section by section, and changes nothing.
void CDeviceDspData::printData() const
{
    using DspJson::boolText;
    using DspJson::floatText;
    const DspDeviceInfo &info = m_deviceInfo;
    qDebug().noquote() << "********* printData start **************";
    qDebug().noquote() << QStringLiteral("dspStruct info:\n\tdspVerNum =%1\n\tdspVerDate =%2\n\tinChNum =%3"
                                         "\n\toutChNum =%4\n\tdevModel =%5\n\tdevMemory =%6")
                              .arg(info.dspVer, info.version)
                              .arg(info.chNumIn)
                              .arg(info.chNumOut)
                              .arg(info.model, info.memory);
    QString funcs = QStringLiteral("funcListSize =") + QString::number(info.funcList.size());
    for (const QString &f : info.funcList)
        funcs += QLatin1Char(',') + f;
    qDebug().noquote() << funcs;
    qDebug().noquote() << QStringLiteral("device ch info:\n\tversion =%1\n\tsampleRate =%2\n\ti2sChInNum =%3"
                                         "\n\tnetChInNum =%4\n\ti2sChOutNum =%5\n\tnetChOutNum =%6"
                                         "\n\taecChNum =%7\n\tautoMixerChNum =%8")
                              .arg(m_configVersion)
                              .arg(m_sampleRate)
                              .arg(m_i2sChInNum)
                              .arg(m_netChInNum)
                              .arg(m_i2sChOutNum)
                              .arg(m_netChOutNum)
                              .arg(m_aecChNum)
                              .arg(m_autoMixerChNum);
    qDebug().noquote() << QStringLiteral("customStr info:\n\tcustomStr =") + m_customStr;
    qDebug().noquote() << QStringLiteral("group list info: ") + QString::number(m_groups.size());
    for (const DspGroupData &g : m_groups)
        qDebug().noquote() << QStringLiteral("\tgainDb =") + floatText(g.gainDb) +
                                  QStringLiteral(", isMute =") + boolText(g.mute) +
                                  QStringLiteral(", name =") + g.name;
    printChannels("inputChInfo: ", m_inputChannels);
    printChannels("outputChInfo: ", m_outputChannels);

    qDebug().noquote() << QStringLiteral("aecCh info:") + QString::number(m_aecNodes.size());
    for (int i = 0; i < m_aecNodes.size(); ++i) {
        const AecNodeData *n = m_aecNodes.at(i);
        QString nearText;
        QString farText;
        for (int v : n->getNearArr())
            nearText += QString::number(v) + QLatin1Char(',');
        for (int v : n->getFarArr())
            farText += QString::number(v) + QLatin1Char(',');
        // The first arg fills %1 with the index, the second fills %2 to %9 in one go, so its eight
        // texts must stay in the order of the labels.
        qDebug().noquote() << QStringLiteral("\tch -%1:isMute =%2,gain =%3,inverse =%4,hasAec =%5,aecLev =%6"
                                             ",hasAgc =%7,hasAns =%8,ansLev =%9")
                                      .arg(i)
                                      .arg(boolText(n->isMute()), floatText(n->getGainDb()),
                                           boolText(n->isInverse()), boolText(n->hasAec()),
                                           QString::number(n->getAecLevel()), boolText(n->hasAgc()),
                                           boolText(n->hasAns()), QString::number(n->getAnsLevel())) +
                                  QStringLiteral(",nearArr =") + nearText + QStringLiteral(",farArr =") +
                                  farText;
    }
    qDebug().noquote() << QStringLiteral("autoMixerCh info:") + QString::number(m_automixNodes.size());
    for (int i = 0; i < m_automixNodes.size(); ++i) {
        const AutomixNodeData *n = m_automixNodes.at(i);
        QString masks;
        for (qint64 m : n->getMaskList())
            masks += QString::number(m) + QLatin1Char(',');
        // Two format strings make up this line, each with its own numbering from %1, because one
        // arg call takes at most nine texts.
        qDebug().noquote() << QStringLiteral("\tch -%1:isMute =%2,gain =%3,inverse =%4,mode =%5,slope =%6"
                                             ",duckDb =%7,duckAttackMs =%8,duckReleaseMs =%9")
                                      .arg(i)
                                      .arg(boolText(n->isMute()), floatText(n->getGainDb()),
                                           boolText(n->isInverse()), QString::number(n->getMode()),
                                           floatText(n->getSlope()), floatText(n->getDuckDb()),
                                           QString::number(n->getDuckAttackMs()),
                                           QString::number(n->getDuckReleaseMs())) +
                                  QStringLiteral(
                                      ",decayDb =%1,trigDb =%2,holdMs =%3,attackMs =%4,relaseMs =%5"
                                      ",chNumLimit =%6,nomAttenuate =%7,leaveLastOn =%8,maskArr =")
                                      .arg(floatText(n->getDecayDb()), floatText(n->getTrigDb()),
                                           QString::number(n->getHoldMs()), QString::number(n->getAttackMs()),
                                           QString::number(n->getReleaseMs()),
                                           QString::number(n->getChNumLimit()), boolText(n->isNomAttenuate()),
                                           boolText(n->isLeaveLastOn())) +
                                  masks;
    }
    if (m_matrix) {
        qDebug().noquote()
            << QStringLiteral("matrix info: %1 x%2").arg(m_matrix->getInNum()).arg(m_matrix->getOutNum());
        qDebug().noquote() << "\tgainShareList ch(isShare):";
        QString modes;
        const QVector<bool> modeList = m_matrix->getModeList();
        // Gives one entry per mode, such as "0(1),1(0),".
        for (int r = 0; r < modeList.size(); ++r)
            modes += QString::number(r) + QLatin1Char('(') + boolText(modeList.at(r)) + QStringLiteral("),");
        qDebug().noquote() << modes;
        qDebug().noquote() << "\tmatrix ch(Gain,Mute):";
        const MatrixNodeData::Rows &rows = m_matrix->rows();
        // Each cell prints its gain and then isOn(), so a 1 in second place means the crosspoint
        // is on.
        for (int r = 0; r < rows.size(); ++r) {
            QString line = QString::number(r);
            for (const MatrixCell &cell : rows.at(r))
                line += QLatin1Char('(') + floatText(cell.getGainDb()) + QLatin1Char(',') +
                        boolText(cell.isOn()) + QStringLiteral("),");
            qDebug().noquote() << line;
        }
    } else {
        qDebug().noquote() << "matrix info: none";
    }
    qDebug().noquote() << "********* printData end  **************";
}
