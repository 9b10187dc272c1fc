// Offline devices made from catalogue entries, copies of devices, and the import clean-up.

#include "offline/offlinedata.h"

#include "app/delaymsec.h"
#include "core/devmodellists.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/dspglobals.h"
#include "dsp/model/dsplimits.h"
#include "dsp/programs/core/programnames.h"
#include "offline/offlinejson.h"
#include "offline/offlinelog.h"

#include <QJsonDocument>
#include <QPointer>

namespace {

using OfflineJson::intOf;
using OfflineJson::textOf;

// Both places that build a live configuration give it this name together with index -1.
const QString kCurConfig = QStringLiteral("curConfig");

// Lists are sized from channel counts that come from files: a count beyond any device would
// only exhaust memory.
int boundedCount(int n)
{
    // A negative count becomes 0 and a count such as 5000 becomes 4096, so callers may pass
    // unchecked values.
    return qBound(0, n, kMaxChannelCount);
}

// Replaces the whole list and numbers from 1: prefix "in" with count 3 gives in1, in2, in3. A zero
// or negative count leaves it empty.
void fillNames(QStringList &list, const char *prefix, int count)
{
    list.clear();
    for (int n = 1; n <= boundedCount(count); ++n)
        list.append(QLatin1String(prefix) + QString::number(n));
}

template<class T> QList<T> zeros(int count)
{
    // Bounded before reserve, so an oversized count never reaches the allocation.
    const int n = boundedCount(count);
    QList<T> list;
    list.reserve(n);
    for (int i = 0; i < n; ++i)
        list.append(T(0));
    return list;
}

// The configuration index that a program name carries before its first "_".
int indexOfName(const QString &name)
{
    // "01_Speech" gives 1. A name without "_" gives 0, and so does "ab_1", because toInt returns 0
    // for text that is not a number.
    const int underscore = name.indexOf(QLatin1Char('_'));
    return underscore < 0 ? 0 : name.left(underscore).toInt();
}

// The device's own channel counts are those of its catalogue entry.
void takeCatalogueCounts(Device_t *dev)
{
    // Needs devListInfo filled. Must run before any DSP configuration is built, since newDspConfig
    // sizes from these copies and not from the catalogue record.
    const DevListInfo &info = dev->devListInfo;
    dev->chNumRx = info.chNumRx;
    dev->chNumTx = info.chNumTx;
    dev->phyChNumRx = info.phyChNumRx;
    dev->phyChNumTx = info.phyChNumTx;
    dev->usbInNum = info.usbInNum;
    dev->usbOutNum = info.usbOutNum;
}

// The program page places a program only by a name of the slot's two digits, "_" and its own
// name; any other shows as an old version that cannot be loaded offline. Catalogue authors learn
// it here, as the later of two programs for one slot takes it.
void logUnplacedProgram(const QString &devModel, const QString &name, QMap<int, QString> *slotsTaken)
{
    if (!isSlotProgramName(name)) {
        qCWarning(lcOffline).noquote().nospace()
            << "catalogue program \"" << name << "\" of " << devModel
            << " has no slot: its name must be the slot 01 to 20 in two digits, \"_\" and the "
               "program's name (\"01_Speech\"); it shows as an old version";
        return;
    }
    const int slot = programSlotNumber(name);
    // A free slot has no entry and yields an empty string, so emptiness stands for "not taken
    // yet".
    const QString earlier = slotsTaken->value(slot);
    if (!earlier.isEmpty())
        qCWarning(lcOffline).noquote().nospace()
            << "catalogue program \"" << earlier << "\" of " << devModel << " loses slot " << slot
            << " to \"" << name << "\"; it shows as an old version";
    // The newest name replaces the earlier one, so a third program for the slot is reported
    // against the second, not the first.
    slotsTaken->insert(slot, name);
}

void addLargeMatrixUnits(Device_t *dev)
{
    // The test reads devId, so the id must be assigned before this call; otherwise the maps stay
    // empty.
    if (!DevModelLists::isLargeMatrixName(dev->devId))
        return;
    UnitAddress unit;
    unit.chNumRx = uint32_t(dev->devListInfo.chNumRx);
    unit.chNumTx = uint32_t(dev->devListInfo.chNumTx);
    // The host is entered as a unit of itself in both maps, keyed by its own id, with the address
    // left at 0.
    dev->qhbUnits[dev->devId] = unit;
    dev->qhuUnits[dev->devId] = unit;
}

} // namespace

// The caller owns the result and still has to set its index and name. Of the record only the
// channel counts, the model and, for the log, the device id are read.
CDeviceDspData *OfflineData::newDspConfig(const OfflineDevDetail &d)
{
    auto *config = new CDeviceDspData;
    config->setI2sChInNum(d.phyChNumRx);
    config->setNetChInNum(d.chNumRx);
    config->setUsbChInNum(d.usbInNum);
    config->setI2sChOutNum(d.phyChNumTx);
    config->setNetChOutNum(d.chNumTx);
    config->setUsbChOutNum(d.usbOutNum);
    DspDeviceInfo *info = config->deviceInfo();
    // Summed wide: the counts may come from a file. Cut to what the model's family holds, so that
    // no configuration of the project is sized beyond it (a text that needs more is refused).
    const int channels = DspLimits::channelLimit(d.model);
    // Widening the first operand makes the whole sum 64-bit; as int, 2147483647 + 1 would overflow
    // before the comparison with the limit.
    const qint64 in = qint64(d.usbInNum) + d.phyChNumRx + d.chNumRx;
    const qint64 out = qint64(d.usbOutNum) + d.phyChNumTx + d.chNumTx;
    if (in > channels || out > channels) {
        countOfflineCut();
        qCWarning(lcOffline).nospace() << "device " << d.devId << ": DSP of " << in << " inputs and " << out
                                       << " outputs cut to " << channels << " each";
    }
    // Only these totals are cut; the I2S, network and USB counts above are passed on as they came.
    // With a limit of 64, 8 + 16 + 64 = 88 inputs become 64, and a negative sum becomes 0.
    info->chNumIn = int(qBound<qint64>(0, in, channels));
    info->chNumOut = int(qBound<qint64>(0, out, channels));
    info->model = d.model;
    return config;
}

// Appends the default configuration (empty name, index 0, 48000 Hz) and then the live one. The
// device takes ownership of both, and its channel counts and model must already be set.
void OfflineData::appendDefaultDspPair(Device_t *dev)
{
    CDeviceDspData *defaults = newDspConfig(*dev);
    defaults->setSampleRate(48000);
    defaults->setConfigIndex(0);
    defaults->setConfigName(QString());
    defaults->buildDefaultChannels();
    CDeviceDspData *live = newDspConfig(*dev);
    // Runs once the defaults are complete, and before the live index and name are set, so those
    // marks stand whatever the copy writes.
    defaults->copyDeviceInfoTo(live);
    live->setConfigIndex(-1);
    live->setConfigName(kCurConfig);
    dev->dspConfigList.append(defaults);
    dev->dspConfigList.append(live);
}

// Returns a new device that the caller owns; it is not added to the project's list here. The order
// matters: catalogue record, counts, id, channel lists, then the DSP configurations that depend on
// them.
Device_t *OfflineData::createOfflineDevice(const QString &entryText, const QStringList &configTexts)
{
    // Text that does not parse gives an empty object, so the build goes on as for an entry without
    // keys.
    const QJsonObject entry = QJsonDocument::fromJson(entryText.toUtf8()).object();
    auto *dev = new Device_t;

    DevListInfo &info = dev->devListInfo;
    readDevListInfo(entry, info);
    // Without the key the count keeps the record's initial 0 and no GPIO entries are made below.
    if (entry.contains(QLatin1String("canGpio")))
        dev->canGpio = boundedCount(intOf(entry, "canGpio"));

    dev->devModel = textOf(entry, "devModel");
    dev->model = info.model;
    // Only the detail's code falls back to the model; devListInfo.oemModel stays as read, possibly
    // empty.
    dev->oemModel = info.oemModel.isEmpty() ? info.model : info.oemModel;
    takeCatalogueCounts(dev);

    // The id is derived from devModel, so that must be set first. Name and id start out equal.
    dev->devName = nextDeviceId(dev->devModel);
    dev->devId = dev->devName;
    dev->version = info.version;
    if (DevModelLists::isLargeMatrixCode(dev->model))
        dev->packetTime = 0.5f;
    addLargeMatrixUnits(dev);

    // The lists for analog inputs share one count, so index i means the same input in each. The
    // zeros stand for 0 dB, not muted and phantom power off.
    fillNames(dev->phyRxChNameList, "AnalogIn", info.phyChNumRx);
    dev->rxPhyGainList = zeros<float>(info.phyChNumRx);
    dev->powerList = zeros<int>(info.phyChNumRx);
    dev->micGainList = zeros<int>(info.phyChNumRx);
    dev->rxPhyMuteArray = zeros<int>(info.phyChNumRx);
    fillNames(dev->phyTxChNameList, "AnalogOut", info.phyChNumTx);
    dev->txPhyGainList = zeros<float>(info.phyChNumTx);
    dev->txPhyMuteArray = zeros<int>(info.phyChNumTx);
    fillNames(dev->rxChNameList, "in", info.chNumRx);
    fillNames(dev->txChNameList, "out", info.chNumTx);

    for (int i = 0; i < boundedCount(dev->canGpio); ++i)
        dev->gpioInfoList.append(GpioInfo());

    // Such a model gets the built-in pair, and the catalogue's configuration texts are not looked
    // at.
    if (!modelKeepsDsp(dev->model)) {
        appendDefaultDspPair(dev);
        return dev;
    }

    // Stays alive to the end of the function, so it spans each fromJson below as well as the copy
    // to the live configuration.
    MatrixGainScope gains;
    QMap<int, QString> slotsTaken; // slot -> the catalogue program placed there so far
    for (const QString &configText : configTexts) {
        QJsonObject program = QJsonDocument::fromJson(configText.toUtf8()).object();
        QString text = configText;
        // {"a":1} becomes {"config":{"a":1}}. Both variables are replaced because the name is
        // looked up in the object while fromJson reads the text. Once wrapped, there is no "name"
        // at the top level, so the configuration is treated as an unnamed default.
        if (!program.contains(QLatin1String("config"))) {
            // A bare configuration object.
            QJsonObject wrapped;
            wrapped.insert(QStringLiteral("config"), program);
            program = wrapped;
            text = QString::fromUtf8(QJsonDocument(program).toJson(QJsonDocument::Compact));
        }
        CDeviceDspData *config = newDspConfig(*dev);
        if (program.contains(QLatin1String("name"))) {
            const QString name = textOf(program, "name");
            config->setConfigName(name);
            config->setConfigIndex(indexOfName(name));
            logUnplacedProgram(dev->devModel, name, &slotsTaken);
        } else {
            // The empty name marks a default configuration, which is what the search for the live
            // copy's source looks for.
            config->setConfigName(QString());
            config->setConfigIndex(0);
        }
        // A text the model refuses still gives a configuration, as it stands.
        config->fromJson(text, dev->version);
        dev->dspConfigList.append(config);
    }
    // The live copy starts from the model's default at the device's rate; without one the device
    // has no "curConfig".
    for (const CDeviceDspData *config : qAsConst(dev->dspConfigList)) {
        // The first unnamed configuration at the device's rate wins. Nothing above changes that
        // rate from its initial 48000, so a default at 44100 alone gives no live copy.
        if (config->getConfigName().isEmpty() && config->getSampleRate() == dev->sampleRate) {
            CDeviceDspData *live = newDspConfig(*dev);
            config->copyTo(live);
            // Set after copyTo, so that the copy does not keep the default's index and name.
            live->setConfigIndex(-1);
            live->setConfigName(kCurConfig);
            dev->dspConfigList.append(live);
            // The append may reallocate the list being walked and invalidate the loop's iterators,
            // so the loop has to end here.
            break;
        }
    }
    return dev;
}

// Returns null for a null source, and also when this object is destroyed during the waits below;
// otherwise the caller owns the copy. Routes, transmitted streams and settings such as sample
// rate, delay and addresses are not taken over: they start at the record's defaults.
Device_t *OfflineData::copyDevice(const Device_t *source)
{
    if (!source)
        return nullptr;
    auto *copy = new Device_t;
    const DevListInfo &info = source->devListInfo;
    copy->devListInfo = info;
    copy->model = info.model;
    copy->oemModel = info.oemModel;
    copy->devModel = source->devModel;
    takeCatalogueCounts(copy);
    copy->canGpio = source->canGpio;
    copy->devName = nextDeviceId(copy->devModel);
    copy->devId = copy->devName;
    copy->version = info.version;

    // By position, as far as the source's lists reach.
    const auto copyEntries = [](const auto &from, auto &to, int count) {
        // Stops at the shorter of the two: 8 channels with 3 stored names give 3 entries, and an
        // empty micGainList stays empty. The target must start empty for positions to match.
        for (int i = 0; i < count && i < from.size(); ++i)
            to.append(from.at(i));
    };
    copyEntries(source->phyRxChNameList, copy->phyRxChNameList, info.phyChNumRx);
    copyEntries(source->rxPhyGainList, copy->rxPhyGainList, info.phyChNumRx);
    copyEntries(source->powerList, copy->powerList, info.phyChNumRx);
    copyEntries(source->micGainList, copy->micGainList, info.phyChNumRx);
    copyEntries(source->rxPhyMuteArray, copy->rxPhyMuteArray, info.phyChNumRx);
    copyEntries(source->phyTxChNameList, copy->phyTxChNameList, info.phyChNumTx);
    copyEntries(source->txPhyGainList, copy->txPhyGainList, info.phyChNumTx);
    copyEntries(source->txPhyMuteArray, copy->txPhyMuteArray, info.phyChNumTx);
    copyEntries(source->rxChNameList, copy->rxChNameList, info.chNumRx);
    copyEntries(source->txChNameList, copy->txChNameList, info.chNumTx);
    copy->gpioInfoList = source->gpioInfoList;
    addLargeMatrixUnits(copy);

    // Everything needed of the source is taken before the event loop runs: the source may be
    // changed or removed meanwhile.
    OfflineDevDetail shape;
    // The record cannot be copied, so the fields newDspConfig sizes from are set one by one. The
    // device id stays empty.
    shape.phyChNumRx = source->phyChNumRx;
    shape.chNumRx = source->chNumRx;
    shape.usbInNum = source->usbInNum;
    shape.phyChNumTx = source->phyChNumTx;
    shape.chNumTx = source->chNumTx;
    shape.usbOutNum = source->usbOutNum;
    shape.model = source->model;
    const QString sourceVersion = source->version;
    struct Program
    {
        QString text;
        int index;
        QString name;
        int version;
    };
    QList<Program> programs;
    {
        MatrixGainScope gains;
        for (const CDeviceDspData *config : source->dspConfigList) {
            // Null entries are skipped. Each configuration is kept as text and plain values, with
            // no pointer back into the source.
            if (config)
                programs.append({config->toJson(), config->getConfigIndex(), config->getConfigName(),
                                 config->getConfigVersion()});
        }
    }

    // Becomes null when this object is destroyed, which the event loop run by the wait below makes
    // possible.
    QPointer<OfflineData> self(this);
    for (const Program &program : qAsConst(programs)) {
        CDeviceDspData *config = newDspConfig(shape);
        config->setConfigIndex(program.index);
        config->setConfigName(program.name);
        {
            // Closed again before the wait, so the scope is not in force while other events are
            // handled.
            MatrixGainScope gains;
            config->fromJson(program.text, sourceVersion);
        }
        // Set after fromJson, so the source's number stands whatever reading the text leaves
        // there.
        config->setConfigVersion(program.version);
        copy->dspConfigList.append(config);
        // The wait comes once per configuration: 21 of them add at least 420 ms to the copy.
        delayMsec(20);
        if (!self) {
            // Nothing else owns the unfinished copy yet; deleting it also frees the configurations
            // added so far.
            delete copy;
            return nullptr;
        }
    }
    return copy;
}

// Each flag of the selection that is off resets its part of every device to the default; a flag
// that is on leaves the values as they are.
void OfflineData::setupChannels()
{
    const SelectedParams &p = m_selectedParams;
    for (Device_t *dev : qAsConst(m_devices)) {
        if (!p.devName)
            dev->devName = dev->devId;
        // Sized from the device's own counts, not from its catalogue record.
        if (!p.chName) {
            fillNames(dev->phyRxChNameList, "AnalogIn", dev->phyChNumRx);
            fillNames(dev->phyTxChNameList, "AnalogOut", dev->phyChNumTx);
            fillNames(dev->rxChNameList, "in", dev->chNumRx);
            fillNames(dev->txChNameList, "out", dev->chNumTx);
        }
        // For models outside this group both lists stay untouched, whatever the flags say.
        const bool preamp = DevModelLists::contains(6, dev->model);
        if (!p.micGain && preamp)
            dev->micGainList = zeros<int>(dev->phyChNumRx);
        if (!p.power && preamp)
            dev->powerList = zeros<int>(dev->phyChNumRx);
        // One flag covers gains and mutes of both directions.
        if (!p.chGain) {
            dev->rxPhyGainList = zeros<float>(dev->phyChNumRx);
            dev->rxPhyMuteArray = zeros<int>(dev->phyChNumRx);
            dev->txPhyGainList = zeros<float>(dev->phyChNumTx);
            dev->txPhyMuteArray = zeros<int>(dev->phyChNumTx);
        }
        // The two fields must agree: 24 bits take 3 bytes.
        if (!p.sampleDepth) {
            dev->sampleByteNum = 3;
            dev->sampleBitDepth = 24;
        }
        if (!p.sampleRate)
            dev->sampleRate = 48000;
        if (!p.networkDelay)
            dev->delayMs = 5;
        if (!p.packetSize)
            dev->packetTime = 0.25f;
        if (!p.ptpPriority)
            dev->ptpPriority = 128;
        if (!p.ptpDscp)
            dev->ptpDscp = 46;
        if (!p.streamDscp)
            dev->dscp = 34;
        // Back to automatic addressing, so the typed address, gateway and DNS go together.
        if (!p.ip) {
            dev->isFixIp = 0;
            dev->dns.clear();
            dev->gateway.clear();
            dev->ipAndMask.clear();
        }
        if (!p.route) {
            dev->clearRoutes();
            dev->clearMcastList();
            // This list belongs to the project, not to the device: the first pass frees it and
            // later passes find it empty.
            qDeleteAll(m_mcasts);
            m_mcasts.clear();
        }
        if (!p.dsp) {
            // Cleared first, so that a new pair is all the list holds.
            dev->clearDspConfigs();
            if (modelKeepsDsp(dev->model))
                appendDefaultDspPair(dev);
        }
    }
}
