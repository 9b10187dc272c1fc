/*
 * Edits a device record's list of configuration pointers, which owns its entries: a replaced or
 * removed one is taken off the list and deleted here. save and importProgram first build a
 * complete new configuration and only then drop the old one, so a failed copy or parse leaves the
 * row's program in place. load goes the other way and overwrites the contents of the live entry,
 * whose pointer stays in the list. Lookups by name also require the record's sample rate, while
 * remove goes by slot number.
 */
#include "dsp/programs/core/offlineprograms.h"

#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/dspglobals.h"
#include "dsp/model/dsplimits.h"
#include "dsp/programs/core/programfiles.h"
#include "dsp/programs/core/programnames.h"
#include "dsp/programs/core/programslog.h"
#include "dsp/programs/core/programslottable.h"
#include "offline/offlinedevice.h"

#include <QJsonDocument>

namespace {

const QString kCurConfig = QStringLiteral("curConfig");

bool isSlot(int slot)
{
    return slot >= kFirstProgramSlot && slot <= kLastProgramSlot;
}

// A configuration with the record's counts and model, as the offline project makes them.
CDeviceDspData *newConfigFor(const Device_t &dev)
{
    auto *config = new CDeviceDspData;
    config->setI2sChInNum(dev.phyChNumRx);
    config->setNetChInNum(dev.chNumRx);
    config->setUsbChInNum(dev.usbInNum);
    config->setI2sChOutNum(dev.phyChNumTx);
    config->setNetChOutNum(dev.chNumTx);
    config->setUsbChOutNum(dev.usbOutNum);
    DspDeviceInfo *info = config->deviceInfo();
    const int limit = DspLimits::channelLimit(dev.model);
    // Summed in 64 bits, so large counts reach the clamp without wrapping. With a limit of 64, 40
    // + 16 + 16 = 72 becomes 64.
    info->chNumIn = int(qBound<qint64>(0, qint64(dev.usbInNum) + dev.phyChNumRx + dev.chNumRx, limit));
    info->chNumOut = int(qBound<qint64>(0, qint64(dev.usbOutNum) + dev.phyChNumTx + dev.chNumTx, limit));
    info->model = dev.model;
    return config;
}

// A new configuration holding a copy of source; null when the copy fails.
CDeviceDspData *copyOf(const CDeviceDspData &source)
{
    auto *copy = new CDeviceDspData;
    if (source.copyTo(copy))
        return copy;
    delete copy;
    return nullptr;
}

// Program 0: the model's default at the record's rate, else its first default of another rate.
// A catalogue lists its programs and defaults in file-name order, so the first configuration may
// well be a program ("Config-01_…" before "Config-default"); a record without any default keeps
// taking its first configuration.
const CDeviceDspData *systemDefault(const Device_t *dev)
{
    const CDeviceDspData *otherRate = nullptr;
    for (const CDeviceDspData *config : dev->dspConfigList) {
        if (!config->getConfigName().isEmpty())
            continue;
        if (config->getSampleRate() == dev->sampleRate)
            return config;
        // Only remembered, since a later default may still match: for a record at 48000 with
        // defaults at 44100 and then 48000, the second one wins.
        if (!otherRate)
            otherRate = config;
    }
    // An empty list gives null, which load reports as Failed.
    return otherRate ? otherRate : dev->dspConfigList.value(0, nullptr);
}

} // namespace

CDeviceDspData *OfflinePrograms::current(const Device_t *dev)
{
    if (!dev)
        return nullptr;
    for (CDeviceDspData *config : dev->dspConfigList) {
        if (config->getConfigName() == kCurConfig)
            return config;
    }
    return nullptr;
}

CDeviceDspData *OfflinePrograms::findProgram(const Device_t *dev, const QString &storedName)
{
    // An empty name marks a default configuration, so it must not match here.
    if (!dev || storedName.isEmpty())
        return nullptr;
    for (CDeviceDspData *config : dev->dspConfigList) {
        // A program of this name at another rate is passed over, so null does not prove that the
        // name is absent from the list.
        if (config->getConfigName() == storedName && config->getSampleRate() == dev->sampleRate)
            return config;
    }
    return nullptr;
}

QStringList OfflinePrograms::storedNames(const Device_t *dev)
{
    QStringList names;
    if (!dev)
        return names;
    // Names are taken whatever their sample rate, unlike in findProgram.
    for (const CDeviceDspData *config : dev->dspConfigList) {
        const QString name = config->getConfigName();
        if (!name.isEmpty() && name != kCurConfig)
            names.append(name);
    }
    return names;
}

OfflinePrograms::Result OfflinePrograms::save(Device_t *dev, const ProgramSlotTable &table, int slot,
                                              const QString &userName)
{
    if (!dev || !isSlot(slot))
        return Result::Failed;
    const SlotSaveNames names = slotSaveNames(table, slot, userName);
    CDeviceDspData *old = nullptr;
    if (!table.isEmptyRow(slot)) {
        // A filled row whose program is not found at this rate is left alone; nothing is stored
        // beside it.
        old = findProgram(dev, names.oldName);
        if (!old)
            return Result::Unchanged;
    }
    CDeviceDspData *cur = current(dev);
    if (!cur)
        return Result::Failed;
    // With no program to replace, the live configuration is brought to the record's rate before it
    // is copied; that is the rate findProgram looks for.
    if (!old)
        cur->setSampleRate(dev->sampleRate);
    CDeviceDspData *program = copyOf(*cur);
    if (!program)
        return Result::Failed;
    // Number and name go on the copy only: the live entry must keep the name by which current
    // finds it.
    program->setConfigIndex(slot);
    program->setConfigName(names.name);
    if (old) {
        dev->dspConfigList.removeOne(old);
        delete old;
    }
    dev->dspConfigList.append(program);
    return Result::Done;
}

OfflinePrograms::Result OfflinePrograms::load(Device_t *dev, const ProgramSlotTable &table, int slot)
{
    if (!dev || !ProgramSlotTable::isRow(slot))
        return Result::Failed;
    const CDeviceDspData *program = nullptr;
    // For an old-version row program stays null, so the load fails here even if the caller let the
    // row through.
    if (slot == 0)
        program = systemDefault(dev);
    else if (!table.isOldVersion(slot))
        program = findProgram(dev, table.storedName(slot));
    if (!program)
        return Result::Failed;
    CDeviceDspData *cur = current(dev);
    if (!cur) {
        qCWarning(lcDspPrograms) << "DspProgramForm curDspData = nullptr";
        return Result::NoCurrent;
    }
    if (!program->copyTo(cur))
        return Result::Failed;
    // Set only after the copy succeeded, so a failed load keeps the previous program number.
    dev->currentDspId = slot;
    return Result::Done;
}

OfflinePrograms::Result OfflinePrograms::remove(Device_t *dev, int slot)
{
    if (!dev || !isSlot(slot))
        return Result::Unchanged;
    for (int i = 0; i < dev->dspConfigList.size(); ++i) {
        CDeviceDspData *config = dev->dspConfigList.at(i);
        // The name check keeps the live entry from being deleted even if it carries the same slot
        // number.
        if (config->getConfigIndex() == slot && config->getConfigName() != kCurConfig) {
            dev->dspConfigList.removeAt(i);
            delete config;
            return Result::Done;
        }
    }
    return Result::Unchanged;
}

OfflinePrograms::Export OfflinePrograms::exportProgram(const Device_t *dev, const ProgramSlotTable &table,
                                                       int slot)
{
    Export result;
    if (!dev || !isSlot(slot))
        return result;
    CDeviceDspData *program = findProgram(dev, table.storedName(slot));
    if (!program)
        return result;
    // This changes the stored configuration itself, not just the exported document, although dev
    // is const.
    program->setConfigIndex(slot);
    QJsonObject doc = QJsonDocument::fromJson(program->toJson().toUtf8()).object();
    if (table.isOldVersion(slot)) {
        bool ok = false;
        const int version = dev->version.toInt(&ok, 10);
        // Only a plain decimal version can stop the export: "4" ends here, while "3" or a text
        // that is not a number goes on to the conversion.
        if (ok && version >= 4) {
            result.outcome = Export::WrongVersion;
            return result;
        }
        QJsonObject converted;
        if (!convertOldProgram(doc.value(QLatin1String("config")).toObject(), &converted)) {
            result.outcome = Export::ConvertFailed;
            return result;
        }
        // Only the configuration is replaced; the other keys stay as toJson wrote them.
        doc.insert(QStringLiteral("config"), converted);
    }
    result.outcome = Export::Ok;
    result.program = doc;
    return result;
}

OfflinePrograms::ImportResult OfflinePrograms::importProgram(Device_t *dev, const CDeviceDspData *live,
                                                             const ProgramSlotTable &table, int slot,
                                                             const QString &fileName,
                                                             const QJsonObject &config)
{
    if (slot == 0)
        return ImportResult::NoDefaultImport;
    if (!dev || !live || !isSlot(slot))
        return ImportResult::Failed;
    // The channel check, the text to be parsed and the new entry all use this slot name, not the
    // bare file name.
    const QString stored = programSlotName(slot, fileName);
    if (!programFitsDevice(*live, stored, config))
        return ImportResult::ChannelMismatch;
    const QString text =
        QString::fromUtf8(QJsonDocument(programFileObject(stored, config)).toJson(QJsonDocument::Compact));

    // Read first: a configuration the model refuses must not cost the row its program.
    CDeviceDspData *program = newConfigFor(*dev);
    program->setConfigName(stored);
    program->setConfigIndex(slot);
    if (!program->fromJson(text, dev->version)) {
        delete program;
        return ImportResult::Failed;
    }
    // Unlike in save, a filled row whose program is not found still takes the new one. The search
    // must come before the append, or it could find and delete the new entry when the names are
    // equal.
    if (!table.isEmptyRow(slot)) {
        CDeviceDspData *old = findProgram(dev, table.storedName(slot));
        if (old) {
            dev->dspConfigList.removeOne(old);
            delete old;
        }
    }
    dev->dspConfigList.append(program);
    return ImportResult::Done;
}
