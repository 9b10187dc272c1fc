// The archive text of an offline project: writers, validator and readers. Every scalar of the
// archive is a JSON string; the DSP part is the DSP configuration JSON as it stands.

#include "offline/gpioinfojson.h"
#include "offline/offlinedata.h"

#include "app/delaymsec.h"
#include "app/jobcancel.h"
#include "regularfile.h"
#include "core/devmodellists.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/dspglobals.h"
#include "ipaddr.h"
#include "offline/offlinejson.h"
#include "offline/offlinelog.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <cerrno>

// Lives for one load. badAddresses is emptied before each device, while largestNumber grows across
// the devices read and ends up in m_modelCounters. adoptFrom builds one too, seeded with the other
// project's counters.
struct OfflineData::LoadContext
{
    // The largest device number read per model.
    QMap<QString, uint> largestNumber;
    // The keys of the device being read whose text is no address.
    QStringList badAddresses;
};

namespace {

using OfflineJson::intOf;
using OfflineJson::textOf;

// toObject() gives an empty object when the key is missing or holds another type. The readers can
// therefore walk into nested parts without checking each level; lookups in the empty object just
// find nothing.
QJsonObject objectOf(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toObject();
}

// As objectOf: a missing key or a value that is no array reads as an empty array, so a loop over
// it does nothing.
QJsonArray arrayOf(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toArray();
}

// Text that does not parse, or whose top level is an array, gives an empty object. Callers then
// see it as an archive without "devArray" and need no separate parse error path.
QJsonObject topObject(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    return doc.isObject() ? doc.object() : QJsonObject();
}

QString decimal(int v)
{
    return QString::number(v);
}

// Shorter of fixed and exponent form, at most 6 significant digits.
QString numberText(float v)
{
    // Six digits also hide the widening to double: 0.1f becomes 0.10000000149 as a double and is
    // still written "0.1". A large value turns to exponent form, 1234567 giving "1.23457e+06".
    return QString::number(double(v), 'g', 6);
}

QString dotted(uint32_t ip)
{
    return QString::fromLatin1(ipToText(ip));
}

// Whether text is an address as the writers write it; blanks around it are no part of it.
bool readAddress(const QString &text, uint32_t *ip)
{
    const QByteArray bytes = text.trimmed().toUtf8();
    return parseDottedQuad(bytes.constData(), ip);
}

// Each refusal is logged, but a key is noted once per list. Two multicast routes with a bad
// "srcIp" give two log lines and one entry in the user's report.
void refuseAddress(const QString &devId, const QString &key, const QString &text, QStringList *bad)
{
    // A hostile file's text is not copied into the log whole.
    qCWarning(lcOffline).nospace() << "device " << devId << ": \"" << key << "\" " << text.left(64)
                                   << " is no address, left empty";
    if (!bad->contains(key))
        bad->append(key);
}

// An address the file keeps as a number: empty (or missing) gives 0; a text that is no address
// gives 0 too, with a log line and the key noted, never another address.
uint32_t addressOf(const QJsonObject &o, const char *key, const QString &devId, QStringList *bad)
{
    const QString text = OfflineJson::textOf(o, key);
    uint32_t ip = 0;
    // A blank text stops the test early, with ip still 0 and nothing noted, since an unset address
    // is no error. Only a text that has content and does not parse goes on to the refusal.
    if (text.trimmed().isEmpty() || readAddress(text, &ip))
        return ip;
    refuseAddress(devId, QLatin1String(key), text, bad);
    // A literal 0, so that the result does not depend on what the failed parse left in ip.
    return 0;
}

// An address the file keeps as text (with "/N" after it where withPrefix allows one, N 0..32):
// as read, without blanks around it; empty when it is no address, with a log line and the key
// noted.
QString addressTextOf(const QJsonObject &o, const char *key, const QString &devId, QStringList *bad,
                      bool withPrefix = false)
{
    const QString text = OfflineJson::textOf(o, key);
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    QString address = trimmed;
    bool ok = true;
    const int slash = trimmed.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        address = trimmed.left(slash);
        const QString prefix = trimmed.mid(slash + 1);
        static const QRegularExpression bits(QRegularExpression::anchoredPattern(QStringLiteral("0|[1-9][0-9]?")));
        ok = withPrefix && bits.match(prefix).hasMatch() && prefix.toInt() <= 32;
    }
    uint32_t ip = 0;
    if (ok && readAddress(address, &ip))
        return trimmed;
    refuseAddress(devId, QLatin1String(key), text, bad);
    return QString();
}

QJsonArray numberedNames(const char *prefix, int count)
{
    QJsonArray names;
    for (int n = 1; n <= count; ++n)
        names.append(QLatin1String(prefix) + QString::number(n));
    return names;
}

QJsonArray zeros(int count)
{
    QJsonArray values;
    for (int n = 0; n < count; ++n)
        values.append(QStringLiteral("0"));
    return values;
}

QJsonArray texts(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

QJsonArray decimals(const QList<int> &list)
{
    QJsonArray values;
    for (int v : list)
        values.append(decimal(v));
    return values;
}

QJsonArray numberTexts(const QList<float> &list)
{
    QJsonArray values;
    for (float v : list)
        values.append(numberText(v));
    return values;
}

// mcastToJson leaves out streams whose group has this address.
const QString kAnyAddress = QStringLiteral("0.0.0.0");

// A channel count of a file: 0 to what a device can have, with a log line when cut.
int countOf(const QJsonObject &o, const char *key, const QString &devId)
{
    // Both ends are cut: -3 becomes 0, and a value above kMaxChannelCount becomes
    // kMaxChannelCount. The result later serves as the allowed length of the device's lists, so it
    // must never be negative or unbounded. countOfflineCut() leaves the trace by which loadDevices
    // learns that this device was cut.
    const int n = intOf(o, key);
    const int bounded = qBound(0, n, kMaxChannelCount);
    if (bounded != n) {
        countOfflineCut();
        qCWarning(lcOffline).nospace()
            << "device " << devId << ": \"" << key << "\" " << n << " taken as " << bounded;
    }
    return bounded;
}

// The elements of an array that a device can hold (at most `allowed`); the rest are dropped with
// a log line.
QJsonArray boundedArray(const QJsonObject &o, const char *key, int allowed, const QString &devId)
{
    // The front of the array is kept and the tail dropped: 10 elements with allowed 8 keep
    // elements 0 to 7 and log "2 of 10". An array that fits is returned as it is, without a log
    // line or a cut being counted.
    const QJsonArray values = arrayOf(o, key);
    if (values.size() <= allowed)
        return values;
    const int kept = qMax(allowed, 0);
    countOfflineCut();
    qCWarning(lcOffline).nospace() << "device " << devId << ": " << values.size() - kept << " of "
                                   << values.size() << " elements of \"" << key << "\" dropped (it holds "
                                   << kept << ")";
    QJsonArray head;
    for (int i = 0; i < kept; ++i)
        head.append(values.at(i));
    return head;
}

} // namespace

// Asked only when writing. On reading, the presence of a "dsp" key decides, whatever the model.
bool OfflineData::modelKeepsDsp(const QString &model)
{
    return DevModelLists::contains(9, model) && !DevModelLists::isLargeMatrixCode(model);
}

// ---------------------------------------------------------------------------------------------
// Writers

QString OfflineData::saveToJson()
{
    // A null id list means every device. With exporting false no progress signals are sent, and
    // the DSP part is written without looking at dspValid. Without a cancel the pauses run the
    // event loop, so the result can be empty if the project goes away meanwhile.
    return writeArchive(nullptr, false, m_selectedParams);
}

QString OfflineData::exportOnlineDevices(const QStringList &devIds, const JobCancel *cancel)
{
    // Takes the project's own selection; exportDevices is the same run with a selection passed in.
    return writeArchive(&devIds, true, m_selectedParams, cancel);
}

QString OfflineData::exportDevices(const QStringList &devIds, const SelectedParams &params,
                                   const JobCancel *cancel)
{
    return writeArchive(&devIds, true, params, cancel);
}

// params is taken by value: m_selectedParams may change while the event loop runs between devices,
// and the whole archive must follow one selection. onlyIds and cancel stay the caller's and must
// outlive the call.
QString OfflineData::writeArchive(const QStringList *onlyIds, bool exporting, SelectedParams params,
                                  const JobCancel *cancel)
{
    // The event loop runs between devices: a device removed meanwhile is left out, and when the
    // project itself goes away the result is empty (a valid archive never is). A pool job waits
    // on its cancel instead; its owner keeps the project until the job has returned.
    QPointer<OfflineData> self(cancel ? nullptr : this);
    // The loop walks a copy, because m_devices can change during the pauses. The pointers in the
    // copy may by then be dangling, so each is looked up in m_devices before it is used.
    const QList<Device_t *> snapshot = m_devices;
    QJsonArray devArray;
    for (Device_t *dev : snapshot) {
        if (!m_devices.contains(dev))
            continue;
        if (onlyIds && !onlyIds->contains(dev->devId))
            continue;
        QJsonObject devObj;
        if (exporting)
            emit signal_upDateLoadingText(dev->devName + QStringLiteral(" 解析设备详情中..."));
        devObj.insert(QStringLiteral("devDetail"), devDetailToJson(*dev, params));
        if (exporting)
            emit signal_upDateLoadingText(dev->devName + QStringLiteral(" 解析设备路由中..."));
        devObj.insert(QStringLiteral("devRoute"), devRouteToJson(*dev, params));
        // Sets the length of the pause below: a device written with 3 DSP configurations waits 10
        // * (1 + 3) = 40 ms, one without a DSP part 10 ms.
        int dspCount = 0;
        // An export leaves out DSP data that is not marked dspValid, while a save writes it
        // anyway. A left-out part has no "dsp" key at all, which loadDevices takes as "no DSP" and
        // not as an unreadable part.
        if (params.dsp && (!exporting || dev->dspValid) && modelKeepsDsp(dev->model)) {
            if (exporting)
                emit signal_upDateLoadingText(dev->devName + QStringLiteral(" 解析dsp中..."));
            devObj.insert(QStringLiteral("dsp"), dspToJson(dev->dspConfigList, dev->currentDspId));
            dspCount = dev->dspConfigList.size();
        }
        devArray.append(devObj);
        // 10 ms for the device and for each DSP configuration written.
        if (cancel ? !cancel->wait(10 * (1 + dspCount)) : (delayMsec(10 * (1 + dspCount)), self.isNull()))
            return QString();
        // Reached only after the check above found the project still there, or the job not
        // cancelled; before that check no member may be touched after the pause.
        if (exporting)
            emit signal_upDateProgressBar();
    }
    QJsonObject top;
    top.insert(QStringLiteral("devArray"), devArray);
    top.insert(QStringLiteral("guiVersion"), m_guiVersion);
    return QString::fromUtf8(QJsonDocument(top).toJson(QJsonDocument::Compact));
}

bool OfflineData::saveToFile(const QString &path, QString *errorText)
{
    return writeArchiveFile(path, saveToJson(), errorText);
}

bool OfflineData::writeArchiveFile(const QString &path, const QString &text, QString *errorText)
{
    // Logs the reason, hands it to the caller if wanted and returns false, so that each failing
    // step can leave with a single return.
    const auto fail = [errorText](const QString &reason) {
        qCWarning(lcOffline) << "Archive not written:" << reason;
        if (errorText)
            *errorText = reason;
        return false;
    };
    // writeArchive returns an empty text when it was stopped. Refusing it before the file is
    // opened leaves an archive already at path as it was.
    if (text.isEmpty())
        return fail(QStringLiteral("no archive text"));
    // A full disk shows in errno at the failing call; Qt reports a short write as "Unknown error".
    const auto reason = [](const QFileDevice &file, int error) {
        // A used-up disk quota is told to the user as a full disk too. The #ifdef is there because
        // not every platform defines EDQUOT.
        if (error == ENOSPC
#ifdef EDQUOT
            || error == EDQUOT
#endif
        )
            return QCoreApplication::translate("OfflineData", "磁盘空间不足");
        return file.errorString();
    };
    // QSaveFile writes to a temporary file and puts it in place of path only in commit(). Every
    // early return before that drops the temporary file, so a failed save never leaves a
    // half-written archive at path.
    QSaveFile file(path);
    // Cleared before each call whose errno is read afterwards, so that a value left by some
    // earlier call is not reported as the reason.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(reason(file, errno));
    // Unbuffered, so that each write reaches the file at once and a failure keeps its errno.
    const QByteArray bytes = text.toUtf8();
    // One write may take fewer bytes than offered, so the loop goes on from done until all are
    // out. A result of 0 counts as a failure like -1; otherwise the loop could turn for ever
    // without progress.
    for (qint64 done = 0; done < bytes.size();) {
        errno = 0;
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            // Qt's ResourceError is treated as a full disk whatever errno says; for other errors
            // errno decides between the disk message and Qt's own text.
            const int error = file.error() == QFileDevice::ResourceError ? ENOSPC : errno;
            return fail(reason(file, error));
        }
        done += n;
    }
    errno = 0;
    // Replacing the target can fail even after all bytes were written, so success is reported only
    // once this returns true.
    if (!file.commit())
        return fail(reason(file, errno));
    return true;
}

// A setting that is not selected is written with a fixed default, not left out, so the archive has
// the same keys for every selection. With sampleRate off, a device running at 96000 is written as
// "48000". Identity, model and channel counts are written whatever the selection.
QJsonObject OfflineData::devDetailToJson(const Device_t &dev, const SelectedParams &p)
{
    QJsonObject o;
    o.insert(QStringLiteral("devId"), dev.devId);
    // Without the name, the id stands in for it. giveRepeatedIdsNewOnes relies on such equality: a
    // name equal to the old id follows the id when that is changed.
    o.insert(QStringLiteral("devName"), p.devName ? dev.devName : dev.devId);
    o.insert(QStringLiteral("sampleRate"), p.sampleRate ? decimal(dev.sampleRate) : QStringLiteral("48000"));
    o.insert(QStringLiteral("delayMs"), p.networkDelay ? decimal(dev.delayMs) : QStringLiteral("5"));
    o.insert(QStringLiteral("ptpDscp"), p.ptpDscp ? decimal(dev.ptpDscp) : QStringLiteral("46"));
    o.insert(QStringLiteral("dscp"), p.streamDscp ? decimal(dev.dscp) : QStringLiteral("34"));
    o.insert(QStringLiteral("ptpPriority"), p.ptpPriority ? decimal(dev.ptpPriority) : QStringLiteral("128"));
    o.insert(QStringLiteral("sampleBitDepth"),
             p.sampleDepth ? decimal(dev.sampleBitDepth) : QStringLiteral("24"));
    // The same flag as for sampleBitDepth, so the two values are either both the device's or both
    // the defaults, never a mix. packetTime and pFrameNum below are paired by packetSize in the
    // same way.
    o.insert(QStringLiteral("sampleByteNum"),
             p.sampleDepth ? decimal(dev.sampleByteNum) : QStringLiteral("3"));
    o.insert(QStringLiteral("packetTime"),
             p.packetSize ? numberText(dev.packetTime) : QStringLiteral("0.25"));
    o.insert(QStringLiteral("pFrameNum"), p.packetSize ? decimal(dev.pFrameNum) : QStringLiteral("12"));
    o.insert(QStringLiteral("isFixIp"), p.ip ? decimal(dev.isFixIp) : QStringLiteral("0"));
    // Unselected addresses are written as empty strings, which addressTextOf reads back as empty
    // without noting them as bad.
    QJsonObject fixIp;
    fixIp.insert(QStringLiteral("ipAndMask"), p.ip ? dev.ipAndMask : QString());
    fixIp.insert(QStringLiteral("gateway"), p.ip ? dev.gateway : QString());
    fixIp.insert(QStringLiteral("dns"), p.ip ? dev.dns : QString());
    o.insert(QStringLiteral("fixIpStr"), fixIp);
    // Both maps are looked up under the device's own id, the key readDevDetail stores them under.
    // p.ip does not govern these two addresses; they are always written.
    QJsonObject qServer;
    qServer.insert(QStringLiteral("qhbIp"), dotted(dev.qhbUnits.value(dev.devId).ip));
    qServer.insert(QStringLiteral("qhuIp"), dotted(dev.qhuUnits.value(dev.devId).ip));
    o.insert(QStringLiteral("qServerStr"), qServer);
    o.insert(QStringLiteral("version"), dev.version);
    o.insert(QStringLiteral("subVersion"), dev.subVersion);
    o.insert(QStringLiteral("model"), dev.model);
    o.insert(QStringLiteral("devModel"), dev.devModel);
    o.insert(QStringLiteral("oemModel"), dev.oemModel);
    o.insert(QStringLiteral("customType"), dev.customType);
    o.insert(QStringLiteral("chNumRx"), decimal(dev.chNumRx));
    o.insert(QStringLiteral("chNumTx"), decimal(dev.chNumTx));
    o.insert(QStringLiteral("phyChNumRx"), decimal(dev.phyChNumRx));
    o.insert(QStringLiteral("phyChNumTx"), decimal(dev.phyChNumTx));
    o.insert(QStringLiteral("usbInNum"), decimal(dev.usbInNum));
    o.insert(QStringLiteral("usbOutNum"), decimal(dev.usbOutNum));
    o.insert(QStringLiteral("canGpio"), decimal(dev.canGpio));

    const DevListInfo &info = dev.devListInfo;
    QJsonObject listInfo;
    listInfo.insert(QStringLiteral("chNumRx"), decimal(info.chNumRx));
    listInfo.insert(QStringLiteral("chNumTx"), decimal(info.chNumTx));
    listInfo.insert(QStringLiteral("phyChNumRx"), decimal(info.phyChNumRx));
    listInfo.insert(QStringLiteral("phyChNumTx"), decimal(info.phyChNumTx));
    listInfo.insert(QStringLiteral("usbInNum"), decimal(info.usbInNum));
    listInfo.insert(QStringLiteral("usbOutNum"), decimal(info.usbOutNum));
    listInfo.insert(QStringLiteral("model"), info.model);
    listInfo.insert(QStringLiteral("oemModel"), info.oemModel);
    listInfo.insert(QStringLiteral("iconUrl"), info.iconUrl);
    listInfo.insert(QStringLiteral("version"), info.version);
    listInfo.insert(QStringLiteral("type"), info.type);
    listInfo.insert(QStringLiteral("sampleRateList"), decimals(info.sampleRateList));
    listInfo.insert(QStringLiteral("packetTimeList"), numberTexts(info.packetTimeList));
    o.insert(QStringLiteral("devListInfo"), listInfo);

    QJsonArray gpios;
    for (const GpioInfo &g : dev.gpioInfoList)
        gpios.append(gpioInfoToJson(g));
    o.insert(QStringLiteral("gpioInfoList"), gpios);
    // Channel data and the device's own streams go inside devDetail, not beside it, so
    // readDevDetail is the one that reads them back.
    o.insert(QStringLiteral("channelData"), channelDataToJson(dev, p));
    o.insert(QStringLiteral("mcastList"), mcastToJson(dev.mcastList));
    return o;
}

QJsonObject OfflineData::channelDataToJson(const Device_t &dev, const SelectedParams &p)
{
    const bool names = p.chName;
    const bool gains = p.chGain;
    QJsonObject o;
    o.insert(QStringLiteral("phyRxChNameList"),
             names ? texts(dev.phyRxChNameList) : numberedNames("AnalogIn", dev.phyRxChNameList.size()));
    o.insert(QStringLiteral("phyTxChNameList"),
             names ? texts(dev.phyTxChNameList) : numberedNames("AnalogOut", dev.phyTxChNameList.size()));
    o.insert(QStringLiteral("rxChNameList"),
             names ? texts(dev.rxChNameList) : numberedNames("In", dev.rxChNameList.size()));
    o.insert(QStringLiteral("txChNameList"),
             names ? texts(dev.txChNameList) : numberedNames("Out", dev.txChNameList.size()));
    o.insert(QStringLiteral("rxPhyGainList"),
             gains ? numberTexts(dev.rxPhyGainList) : zeros(dev.rxPhyGainList.size()));
    o.insert(QStringLiteral("txPhyGainList"),
             gains ? numberTexts(dev.txPhyGainList) : zeros(dev.txPhyGainList.size()));
    o.insert(QStringLiteral("rxPhyMuteArray"),
             gains ? decimals(dev.rxPhyMuteArray) : zeros(dev.rxPhyMuteArray.size()));
    o.insert(QStringLiteral("txPhyMuteArray"),
             gains ? decimals(dev.txPhyMuteArray) : zeros(dev.txPhyMuteArray.size()));
    return o;
}

QJsonArray OfflineData::mcastToJson(const QList<OfflineMcast *> &mcasts)
{
    QJsonArray list;
    for (const OfflineMcast *m : mcasts) {
        // Skipped entries are sorted out before the limit below is tested, so they do not use up
        // places: list.size() counts only streams really written.
        if (!m || m->ip == kAnyAddress)
            continue;
        // What the reader takes back; a device never sends more.
        if (list.size() == kMaxOwnStreams) {
            qCWarning(lcOffline) << "own streams beyond" << kMaxOwnStreams << "not written";
            break;
        }
        QJsonObject e;
        e.insert(QStringLiteral("mcastName"), m->mcastName);
        e.insert(QStringLiteral("srcDevId"), m->srcDevId);
        e.insert(QStringLiteral("srcChIdArrList"), decimals(m->srcChIdArr));
        e.insert(QStringLiteral("sampleRate"), QString::number(m->sampleRate));
        e.insert(QStringLiteral("isFixIp"), QString::number(m->isFixIp));
        e.insert(QStringLiteral("chNum"), QString::number(m->chNum));
        QJsonObject fixIp;
        fixIp.insert(QStringLiteral("ip"), m->ip);
        fixIp.insert(QStringLiteral("port"), QString::number(m->port));
        e.insert(QStringLiteral("fixIpStr"), fixIp);
        list.append(e);
    }
    return list;
}

QJsonObject OfflineData::devRouteToJson(const Device_t &dev, const SelectedParams &p)
{
    // With routes unselected, both arrays are still written, only empty. devRoute thus remains an
    // object, which checkFile demands of every device.
    QJsonArray ucast;
    QJsonArray mcast;
    if (p.route) {
        for (const OfflineUcastRoute *r : dev.ucastRouteList) {
            QJsonObject e;
            e.insert(QStringLiteral("srcDevId"), r->srcDevId);
            e.insert(QStringLiteral("srcChId"), decimal(r->srcChId));
            e.insert(QStringLiteral("dstChId"), decimal(r->dstChId));
            ucast.append(e);
        }
        for (const OfflineMcastRoute *r : dev.mcastRouteList) {
            // What the reader takes back.
            if (mcast.size() == kMaxMcastRoutes) {
                qCWarning(lcOffline) << "multicast routes beyond" << kMaxMcastRoutes << "not written";
                break;
            }
            QJsonObject e;
            e.insert(QStringLiteral("mcastName"), r->mcastName);
            e.insert(QStringLiteral("srcDevId"), r->srcDevId);
            e.insert(QStringLiteral("srcChId"), decimal(r->srcChId));
            e.insert(QStringLiteral("dstChId"), decimal(r->dstChId));
            e.insert(QStringLiteral("sdpInfo"), sdpToJson(r->sdp));
            mcast.append(e);
        }
    }
    QJsonObject o;
    o.insert(QStringLiteral("ucastList"), ucast);
    o.insert(QStringLiteral("mcastList"), mcast);
    return o;
}

QJsonObject OfflineData::dspToJson(const QList<CDeviceDspData *> &configs, int currentDspId)
{
    QJsonArray dspArr;
    for (const CDeviceDspData *config : configs) {
        if (!config)
            continue;
        QString text;
        {
            // Held for toJson alone and ended by the block before the text is parsed. readDsp
            // holds the same scope around fromJson, so writing and reading a configuration run
            // under the same conditions; change one only together with the other.
            MatrixGainScope gains;
            text = config->toJson();
        }
        // The text is parsed again so that the configuration is nested as an object; inserted
        // directly, it would become one quoted string, which readDsp could not read as an object.
        dspArr.append(QJsonDocument::fromJson(text.toUtf8()).object());
    }
    QJsonObject o;
    o.insert(QStringLiteral("currentId"), decimal(currentDspId));
    o.insert(QStringLiteral("dspArr"), dspArr);
    return o;
}

// ---------------------------------------------------------------------------------------------
// Validator and listing

OfflineData::FileRead OfflineData::readArchiveFile(const QString &path, QString *text, QString *errorText)
{
    // *text is set only when the result is Ok, and must not be null; errorText may be. A file that
    // is not a regular one gets its own log line and is then handled like any failed open.
    QFile file(path);
    QString why;
    switch (RegularFile::openForReading(file, QIODevice::NotOpen, &why)) {
    case RegularFile::Open::Ok:
        break;
    case RegularFile::Open::NotRegular:
        qCWarning(lcOffline) << "Archive refused: not a regular file:" << path;
        Q_FALLTHROUGH();
    case RegularFile::Open::Failed:
        if (errorText)
            *errorText = why;
        return FileRead::CannotOpen;
    }
    // Checked before reading (a huge file would take long and much memory), and again on what was
    // read, for a file that grew meanwhile or does not know its size.
    QByteArray bytes;
    // One byte more than the limit is asked for: a file of exactly the limit returns that many
    // bytes and is accepted, while a larger one returns limit + 1 and is caught below, even if
    // size() reported too little. Memory use stays bounded in both cases.
    if (file.size() <= kMaxArchiveFileBytes)
        bytes = file.read(kMaxArchiveFileBytes + 1);
    if (file.size() > kMaxArchiveFileBytes || bytes.size() > kMaxArchiveFileBytes) {
        qCWarning(lcOffline) << "Archive refused: larger than" << kMaxArchiveFileBytes << "bytes:" << path;
        if (errorText)
            *errorText = QStringLiteral("larger than %1 bytes").arg(kMaxArchiveFileBytes);
        return FileRead::TooLarge;
    }
    *text = QString::fromUtf8(bytes);
    return FileRead::Ok;
}

// Checks only the frame: an array of devices, each with a devDetail and a devRoute object. One
// element that fails refuses the whole text, while an empty array passes. The DSP part is not
// looked at here, since it is optional and readDsp reports on it by itself.
bool OfflineData::checkFile(const QString &text)
{
    const QJsonObject top = topObject(text);
    const QJsonValue devArray = top.value(QLatin1String("devArray"));
    if (!devArray.isArray())
        return false;
    for (const QJsonValue &v : devArray.toArray()) {
        if (!v.isObject())
            return false;
        const QJsonObject dev = v.toObject();
        if (!dev.value(QLatin1String("devDetail")).isObject() ||
            !dev.value(QLatin1String("devRoute")).isObject())
            return false;
    }
    return true;
}

QList<ArchiveDeviceEntry> OfflineData::listArchiveDevices(const QString &text)
{
    // Reads the few fields shown in a list without building devices or touching the project. Ids
    // come as the file has them: one that occurs twice is listed twice, and importing by that id
    // brings in both devices, the second under a new id.
    QList<ArchiveDeviceEntry> entries;
    const QJsonArray devArray = arrayOf(topObject(text), "devArray");
    for (const QJsonValue &v : devArray) {
        if (!v.isObject())
            continue;
        const QJsonObject detail = objectOf(v.toObject(), "devDetail");
        ArchiveDeviceEntry e;
        e.devId = textOf(detail, "devId");
        e.devModel = textOf(detail, "devModel");
        e.devName = textOf(detail, "devName");
        e.type = intOf(objectOf(detail, "devListInfo"), "type");
        entries.append(e);
    }
    return entries;
}

// ---------------------------------------------------------------------------------------------
// Readers

void OfflineData::loadDevArray(const QString &text)
{
    loadDevices(text, nullptr, nullptr);
}

void OfflineData::importSelectedDevices(const QString &text, const QStringList &devIds,
                                        const JobCancel *cancel)
{
    loadDevices(text, &devIds, cancel);
}

void OfflineData::loadDevices(const QString &text, const QStringList *onlyIds, const JobCancel *cancel)
{
    // The reports describe the latest load only. They are cleared before the text is looked at, so
    // a text without "devArray" does not leave the notes of an earlier load standing.
    m_cutDevices.clear();
    m_renamedDevices.clear();
    m_emptiedConfigs.clear();
    m_badAddresses.clear();
    const QJsonObject top = topObject(text);
    if (!top.contains(QLatin1String("devArray")))
        return;
    const QJsonArray devArray = arrayOf(top, "devArray");

    // The devices are read outside the project and its lock, with the event loop running
    // between steps; they join the project together at the end.
    // A job's own project is gone only after the job: there the pause waits on the cancel.
    QPointer<OfflineData> self(cancel ? nullptr : this);
    QList<Device_t *> loaded;
    // These lists point to devices and do not store ids, because giveRepeatedIdsNewOnes may still
    // change an id. The ids are taken from the devices further down, once they are final.
    QList<const Device_t *> cut;
    QList<QPair<const Device_t *, QStringList>> emptied;
    QList<QPair<const Device_t *, QStringList>> badAddresses;
    LoadContext ctx;
    // Returns false when the load must stop, having deleted all devices read so far; the caller
    // then has to return at once without touching a member, since the project may be gone. The
    // wait comes first and the check after it, as the project can disappear during the wait.
    const auto pause = [&self, &loaded, cancel](int ms) {
        if (cancel ? cancel->wait(ms) : (delayMsec(ms), !self.isNull()))
            return true;
        qDeleteAll(loaded);
        return false;
    };
    for (const QJsonValue &v : devArray) {
        if (!v.isObject())
            continue;
        const QJsonObject obj = v.toObject();
        const QJsonObject detail = objectOf(obj, "devDetail");
        if (onlyIds && !onlyIds->contains(textOf(detail, "devId")))
            continue;
        auto *dev = new Device_t;
        // Listed before it is filled, so that pause() frees it too if the load stops halfway
        // through this device.
        loaded.append(dev);
        // Compared again after the device's last part. Any cut in between, be it a count or an
        // array, makes the numbers differ, and the device is listed once however many cuts there
        // were.
        const int cutsBefore = offlineCuts();
        ctx.badAddresses.clear();
        readDevDetail(detail, dev, ctx);
        if (!pause(10))
            return;
        readDevRoute(objectOf(obj, "devRoute"), dev, ctx);
        // Only now, because both the detail and the route part add to the same list; the DSP part
        // adds none.
        if (!ctx.badAddresses.isEmpty())
            badAddresses.append(qMakePair(static_cast<const Device_t *>(dev), ctx.badAddresses));
        if (!pause(10))
            return;
        // Tests for the key, not for an object: a "dsp" of the wrong type still goes to readDsp,
        // which reports it, whereas a missing key is simply a device without DSP data.
        if (obj.contains(QLatin1String("dsp"))) {
            const QStringList refused = readDsp(obj.value(QLatin1String("dsp")), dev);
            if (!refused.isEmpty())
                emptied.append(qMakePair(static_cast<const Device_t *>(dev), refused));
        }
        if (offlineCuts() != cutsBefore)
            cut.append(dev);
        if (!pause(10))
            return;
    }
    {
        // Held from the id check to the last append, so that no device can join between finding an
        // id free and using it. No pause may be put in this block.
        QMutexLocker lock(&g_devListMutex);
        giveRepeatedIdsNewOnes(loaded, ctx);
        for (Device_t *dev : loaded) {
            m_devices.append(dev);
            // The project's list gets copies of its own, apart from the device's. They are made
            // after the renaming and so already carry the new source id; adoptFrom, where the
            // copies exist beforehand, has to correct them itself.
            for (const OfflineMcast *m : dev->mcastList)
                m_mcasts.append(new OfflineMcast(*m));
        }
        for (const Device_t *dev : cut)
            m_cutDevices.append(dev->devId);
        for (const auto &e : qAsConst(emptied))
            m_emptiedConfigs.append(qMakePair(e.first->devId, e.second));
        for (const auto &e : qAsConst(badAddresses))
            m_badAddresses.append(qMakePair(e.first->devId, e.second));
    }
    // The largest number read, not the last: a copy saved after its source would otherwise
    // let the next new device repeat an id.
    for (auto it = ctx.largestNumber.cbegin(); it != ctx.largestNumber.cend(); ++it)
        m_modelCounters[it.key()] = it.value();
}

// The caller holds g_devListMutex. The first holder of an id keeps it, project devices before
// loaded ones and those in list order. Example for model M: the project has M-1, the file M-1, M-1
// and M-2, and no counter is above 2. The two loaded M-1 become M-3 and M-4, and M-2 stays.
void OfflineData::giveRepeatedIdsNewOnes(const QList<Device_t *> &loaded, LoadContext &ctx)
{
    // Rows, windows, routes and deletes all find a device by its id: a second device of the same
    // id would stand for the first one everywhere. Routes from the repeated id stay with the first.
    QSet<QString> taken;
    for (const Device_t *dev : qAsConst(m_devices))
        taken.insert(dev->devId);
    // seen holds the ids that already have an owner, taken also those of loaded devices not
    // reached yet. With one set alone, either each loaded device would look repeated, or a new id
    // could hit one further down the list.
    QSet<QString> seen = taken;
    for (const Device_t *dev : loaded)
        taken.insert(dev->devId);
    for (Device_t *dev : loaded) {
        if (!seen.contains(dev->devId)) {
            seen.insert(dev->devId);
            continue;
        }
        const QString old = dev->devId;
        const int dash = old.lastIndexOf(QLatin1Char('-'));
        // Without a model the id itself gives the stem: "X-7" gives "X", and an id without a dash
        // is used whole.
        const QString stem = !dev->devModel.isEmpty() ? dev->devModel : dash >= 0 ? old.left(dash) : old;
        // A reference, so the numbers used up here stay in ctx and both callers carry them into
        // m_modelCounters. It is first raised to the project's own counter, to begin above the
        // numbers of both sides.
        uint &number = ctx.largestNumber[dev->devModel];
        number = qMax(number, m_modelCounters.value(dev->devModel));
        QString fresh;
        // The counter alone is not enough: an id can have this stem while its device was counted
        // under another model. The loop therefore goes on until the id is really free.
        do {
            fresh = stem + QLatin1Char('-') + QString::number(++number);
        } while (taken.contains(fresh));
        taken.insert(fresh);
        seen.insert(fresh);

        dev->devId = fresh;
        // A name that was only the old id would leave the two rows looking alike.
        if (dev->devName == old)
            dev->devName = fresh;
        // Both maps are keyed by the device's id; an entry left under the old key would no longer
        // be found by devDetailToJson, which looks under the new one.
        for (QMap<QString, UnitAddress> *units : {&dev->qhbUnits, &dev->qhuUnits}) {
            if (units->contains(old))
                units->insert(fresh, units->take(old));
        }
        // Only the device's own streams follow it. A stream naming some other source keeps that
        // name.
        for (OfflineMcast *m : qAsConst(dev->mcastList)) {
            if (m && m->srcDevId == old)
                m->srcDevId = fresh;
        }
        qCWarning(lcOffline).nospace() << "device id " << old << " repeated in the file, loaded as " << fresh;
        m_renamedDevices.append(qMakePair(old, fresh));
    }
}

void OfflineData::adoptFrom(OfflineData &other)
{
    // Without this, the lists would be appended to themselves and then cleared, losing every
    // device.
    if (&other == this)
        return;
    m_cutDevices = other.m_cutDevices;
    m_renamedDevices = other.m_renamedDevices;
    m_emptiedConfigs = other.m_emptiedConfigs;
    m_badAddresses = other.m_badAddresses;
    LoadContext ctx;
    // Starting from the other project's counters, new ids lie above the largest numbers of both
    // projects.
    ctx.largestNumber = other.m_modelCounters;
    {
        QMutexLocker lock(&g_devListMutex);
        // Ids stay unique in the project: a device whose id is taken here gets a new one.
        const int renamedBefore = m_renamedDevices.size();
        giveRepeatedIdsNewOnes(other.m_devices, ctx);
        // The pairs can be applied one after the other: a new id was free when given, so no later
        // pair has it as its old id and nothing is renamed twice.
        for (int i = renamedBefore; i < m_renamedDevices.size(); ++i) {
            const QPair<QString, QString> &renamed = m_renamedDevices.at(i);
            for (OfflineMcast *m : qAsConst(other.m_mcasts)) {
                if (m->srcDevId == renamed.first)
                    m->srcDevId = renamed.second;
            }
            for (QString &id : m_cutDevices) {
                if (id == renamed.first)
                    id = renamed.second;
            }
            // Together with m_cutDevices above, this keeps loadNotes naming devices by the ids the
            // user sees in the project.
            for (auto *reports : {&m_emptiedConfigs, &m_badAddresses}) {
                for (auto &e : *reports) {
                    if (e.first == renamed.first)
                        e.first = renamed.second;
                }
            }
        }
        m_devices.append(other.m_devices);
        // The pointers have moved to this project; clearing the list deletes nothing, and leaves
        // the devices and streams with one holder only.
        other.m_devices.clear();
        m_mcasts.append(other.m_mcasts);
        other.m_mcasts.clear();
    }
    // Counters only go up here: with 7 in this project and 4 from the other it stays 7, so the
    // next new device does not repeat an id.
    for (auto it = ctx.largestNumber.cbegin(); it != ctx.largestNumber.cend(); ++it)
        m_modelCounters[it.key()] = qMax(m_modelCounters.value(it.key()), it.value());
}

QString OfflineData::loadNotes() const
{
    // One line for each kind of report that has entries, and an empty string when the load had
    // nothing to tell. After adoptFrom it covers the adopted load together with the renames made
    // on joining.
    QStringList notes;
    if (!m_renamedDevices.isEmpty()) {
        QStringList pairs;
        for (const auto &renamed : m_renamedDevices)
            pairs << renamed.first + QStringLiteral(" \u2192 ") + renamed.second;
        notes << tr("以下设备的编号在文件中重复，已改用新编号：%1").arg(pairs.join(QStringLiteral(", ")));
    }
    if (!m_cutDevices.isEmpty())
        notes << tr("以下设备在文件中的内容超出设备所能容纳的，多出的部分未读入：%1")
                     .arg(m_cutDevices.join(QStringLiteral(", ")));
    if (!m_emptiedConfigs.isEmpty()) {
        QStringList devices;
        for (const auto &e : m_emptiedConfigs)
            devices << e.first + QStringLiteral(": ") + e.second.join(QStringLiteral(", "));
        notes << tr("以下 DSP 配置无法读取，已留为空配置：%1").arg(devices.join(QStringLiteral("; ")));
    }
    if (!m_badAddresses.isEmpty()) {
        QStringList devices;
        for (const auto &e : m_badAddresses)
            devices << e.first + QStringLiteral(": ") + e.second.join(QStringLiteral(", "));
        notes << tr("以下设备在文件中的地址无效，已留空（地址无效的组播流未读入）：%1")
                     .arg(devices.join(QStringLiteral("; ")));
    }
    return notes.join(QLatin1Char('\n'));
}

// The order matters: the id comes first because log lines and unit maps use it, devModel before
// the number counted under it, and the channel counts before the lists they limit.
void OfflineData::readDevDetail(const QJsonObject &o, Device_t *dev, LoadContext &ctx)
{
    dev->devId = textOf(o, "devId");
    dev->devName = textOf(o, "devName");
    dev->version = textOf(o, "version");
    dev->subVersion = textOf(o, "subVersion");
    dev->model = textOf(o, "model");
    dev->devModel = textOf(o, "devModel");

    bool ok = false;
    // Takes what follows the last dash: "M-12" gives 12. Without a dash lastIndexOf is -1 and the
    // whole id is tried, so "17" gives 17. Anything that is no number counts as 0, which leaves
    // the largest number as it was.
    uint number = dev->devId.mid(dev->devId.lastIndexOf(QLatin1Char('-')) + 1).toUInt(&ok, 10);
    if (!ok)
        number = 0;
    uint &largest = ctx.largestNumber[dev->devModel];
    largest = qMax(largest, number);

    dev->oemModel = textOf(o, "oemModel");
    dev->customType = textOf(o, "customType");
    dev->sampleRate = intOf(o, "sampleRate");
    dev->sampleByteNum = intOf(o, "sampleByteNum");
    dev->pFrameNum = intOf(o, "pFrameNum");
    dev->delayMs = intOf(o, "delayMs");
    dev->packetTime = float(textOf(o, "packetTime").toDouble());
    dev->sampleBitDepth = intOf(o, "sampleBitDepth");
    dev->ptpDscp = intOf(o, "ptpDscp");
    dev->dscp = intOf(o, "dscp");
    dev->isFixIp = intOf(o, "isFixIp");
    // The device's lists hold at most what these counts allow.
    dev->chNumRx = countOf(o, "chNumRx", dev->devId);
    dev->chNumTx = countOf(o, "chNumTx", dev->devId);
    dev->phyChNumRx = countOf(o, "phyChNumRx", dev->devId);
    dev->phyChNumTx = countOf(o, "phyChNumTx", dev->devId);
    dev->ptpPriority = intOf(o, "ptpPriority");
    dev->usbInNum = countOf(o, "usbInNum", dev->devId);
    dev->usbOutNum = countOf(o, "usbOutNum", dev->devId);
    dev->canGpio = countOf(o, "canGpio", dev->devId);

    DevListInfo &info = dev->devListInfo;
    // Must come before the qServer part below, which copies the channel counts from info.
    readDevListInfo(objectOf(o, "devListInfo"), info);

    for (const QJsonValue &v : boundedArray(o, "gpioInfoList", dev->canGpio, dev->devId)) {
        const QJsonObject e = v.toObject();
        GpioInfo g;
        g.type = intOf(e, "type");
        g.enable = intOf(e, "enable");
        g.channelId = intOf(e, "channelId");
        g.direction = intOf(e, "direction");
        g.inputChId = intOf(e, "inputChId");
        g.programId = intOf(e, "programId");
        g.outputChId = intOf(e, "outputChId");
        g.triggerType = intOf(e, "triggerType");
        g.gainStepIndex = intOf(e, "gainStepIndex");
        g.channelDirection = intOf(e, "channelDirection");
        g.customCmd = textOf(e, "customCmd");
        dev->gpioInfoList.append(g);
    }

    QStringList *bad = &ctx.badAddresses;
    const QJsonObject fixIp = objectOf(o, "fixIpStr");
    // The only address here that may carry "/N"; in dns or gateway a slash makes the text a
    // refused address.
    dev->ipAndMask = addressTextOf(fixIp, "ipAndMask", dev->devId, bad, true);
    dev->dns = addressTextOf(fixIp, "dns", dev->devId, bad);
    dev->gateway = addressTextOf(fixIp, "gateway", dev->devId, bad);

    const QJsonObject qServer = objectOf(o, "qServerStr");
    // One value filled once and stored twice, with only the ip changed in between. The casts lose
    // nothing, as countOf never returns a negative count.
    UnitAddress unit;
    unit.chNumRx = uint32_t(info.chNumRx);
    unit.chNumTx = uint32_t(info.chNumTx);
    unit.ip = addressOf(qServer, "qhbIp", dev->devId, bad);
    dev->qhbUnits[dev->devId] = unit;
    unit.ip = addressOf(qServer, "qhuIp", dev->devId, bad);
    dev->qhuUnits[dev->devId] = unit;

    readChannelData(objectOf(o, "channelData"), dev);
    readMcastList(o, dev, ctx);
}

void OfflineData::readDevListInfo(const QJsonObject &o, DevListInfo &info)
{
    // Stands where countOf expects a device id, so that the log tells these counts from the
    // device's own. A count cut here still marks the device as cut.
    const QString who = QStringLiteral("entry ") + textOf(o, "model");
    info.chNumRx = countOf(o, "chNumRx", who);
    info.chNumTx = countOf(o, "chNumTx", who);
    info.phyChNumRx = countOf(o, "phyChNumRx", who);
    info.phyChNumTx = countOf(o, "phyChNumTx", who);
    info.usbInNum = countOf(o, "usbInNum", who);
    info.usbOutNum = countOf(o, "usbOutNum", who);
    info.model = textOf(o, "model");
    info.oemModel = textOf(o, "oemModel");
    info.iconUrl = textOf(o, "iconUrl");
    info.version = textOf(o, "version");
    info.type = textOf(o, "type");
    // A text that is no number adds a 0 and is not skipped, so the list stays as long as the
    // array.
    for (const QJsonValue &v : arrayOf(o, "sampleRateList"))
        info.sampleRateList.append(textOf(v).toInt(nullptr, 10));
    for (const QJsonValue &v : arrayOf(o, "packetTimeList"))
        info.packetTimeList.append(textOf(v).toFloat());
}

void OfflineData::readChannelData(const QJsonObject &o, Device_t *dev)
{
    // Each list holds at most one entry per channel of its kind.
    const auto elements = [&o, dev](const char *key, int allowed) {
        return boundedArray(o, key, allowed, dev->devId);
    };
    // Elements that are no strings are skipped and later ones move up: ["a", 5, "c"] gives a and
    // c. The limit is applied before that, so skipped elements still use up places. The two
    // readers below work alike, with 0 for a text that is no number.
    const auto readTexts = [&elements](const char *key, int allowed, QStringList &list) {
        list.clear();
        for (const QJsonValue &v : elements(key, allowed)) {
            if (v.isString())
                list.append(v.toString());
        }
    };
    const auto readFloats = [&elements](const char *key, int allowed, QList<float> &list) {
        list.clear();
        for (const QJsonValue &v : elements(key, allowed)) {
            if (v.isString())
                list.append(float(v.toString().toDouble()));
        }
    };
    const auto readInts = [&elements](const char *key, int allowed, QList<int> &list) {
        list.clear();
        for (const QJsonValue &v : elements(key, allowed)) {
            if (v.isString())
                list.append(v.toString().toInt(nullptr, 10));
        }
    };
    readTexts("phyRxChNameList", dev->phyChNumRx, dev->phyRxChNameList);
    readTexts("phyTxChNameList", dev->phyChNumTx, dev->phyTxChNameList);
    readTexts("rxChNameList", dev->chNumRx, dev->rxChNameList);
    delayMsec(10);
    readTexts("txChNameList", dev->chNumTx, dev->txChNameList);
    delayMsec(10);
    readFloats("rxPhyGainList", dev->phyChNumRx, dev->rxPhyGainList);
    readFloats("txPhyGainList", dev->phyChNumTx, dev->txPhyGainList);
    readInts("rxPhyMuteArray", dev->phyChNumRx, dev->rxPhyMuteArray);
    readInts("txPhyMuteArray", dev->phyChNumTx, dev->txPhyMuteArray);
    readInts("micGainList", dev->phyChNumRx, dev->micGainList);
    readInts("powerList", dev->phyChNumRx, dev->powerList);
}

void OfflineData::readMcastList(const QJsonObject &devDetail, Device_t *dev, LoadContext &ctx)
{
    // The streams read here replace any the device had; they are not added to them.
    dev->clearMcastList();
    // One stream per transmit channel is the usual case, and each gets the usual pause; a channel
    // sent in several streams adds streams that only let the event loop run, so that a file
    // holding thousands of them loads in moments.
    int read = 0;
    for (const QJsonValue &v : boundedArray(devDetail, "mcastList", kMaxOwnStreams, dev->devId)) {
        if (!v.isObject())
            continue;
        const QJsonObject e = v.toObject();
        auto *m = new OfflineMcast;
        m->mcastName = textOf(e, "mcastName");
        for (const QJsonValue &id : boundedArray(e, "srcChIdArrList", LIB_STREAM_CH, dev->devId))
            m->srcChIdArr.append(textOf(id).toInt(nullptr, 10));
        m->isFixIp = uint32_t(intOf(e, "isFixIp"));
        m->chNum = uint32_t(intOf(e, "chNum"));
        m->sampleRate = uint32_t(intOf(e, "sampleRate"));
        const QJsonObject fixIp = objectOf(e, "fixIpStr");
        // A stream is found by its group: one whose group is no address is left out.
        QStringList badGroup;
        // Noted in a list of its own, so that the report can call it "mcastList ip" and not just
        // "ip", which would not tell where it was.
        m->ip = addressTextOf(fixIp, "ip", dev->devId, &badGroup);
        // Only a text that is no address gets the stream dropped. An empty or missing ip notes
        // nothing, and the stream is kept with an empty group.
        if (!badGroup.isEmpty()) {
            const QString key = QStringLiteral("mcastList ip");
            if (!ctx.badAddresses.contains(key))
                ctx.badAddresses.append(key);
            // Not in the device's list yet, so nothing else would free it.
            delete m;
            continue;
        }
        m->port = uint16_t(intOf(fixIp, "port"));
        m->srcDevId = textOf(e, "srcDevId");
        dev->mcastList.append(m);
        // With 8 transmit channels and 1000 streams, the first 8 wait 10 ms each and the other 992
        // wait 0, about 80 ms of pauses in all.
        delayMsec(++read <= dev->chNumTx ? 10 : 0);
    }
}

void OfflineData::readDevRoute(const QJsonObject &o, Device_t *dev, LoadContext &ctx)
{
    // A unicast route ends in one of the device's receive channels, one route each.
    for (const QJsonValue &v : boundedArray(o, "ucastList", dev->chNumRx, dev->devId)) {
        const QJsonObject e = v.toObject();
        auto *r = new OfflineUcastRoute;
        r->srcDevId = textOf(e, "srcDevId");
        r->srcChId = intOf(e, "srcChId");
        r->dstChId = intOf(e, "dstChId");
        dev->ucastRouteList.append(r);
    }
    for (const QJsonValue &v : boundedArray(o, "mcastList", kMaxMcastRoutes, dev->devId)) {
        const QJsonObject e = v.toObject();
        auto *r = new OfflineMcastRoute;
        r->mcastName = textOf(e, "mcastName");
        r->srcDevId = textOf(e, "srcDevId");
        r->srcChId = intOf(e, "srcChId");
        r->dstChId = intOf(e, "dstChId");
        // Unlike a stream in readMcastList, a route with a bad address is kept: the address
        // becomes 0 and its key is noted for the report.
        const QJsonObject sdp = objectOf(e, "sdpInfo");
        r->sdp.srcIp = addressOf(sdp, "srcIp", dev->devId, &ctx.badAddresses);
        r->sdp.dstIp = addressOf(sdp, "dstIp", dev->devId, &ctx.badAddresses);
        r->sdp.dstPort = uint16_t(intOf(sdp, "dstPort"));
        r->sdp.chNum = uint8_t(intOf(sdp, "chNum"));
        r->sdp.sampleByteNum = uint8_t(intOf(sdp, "sampleByteNum"));
        // Read as unsigned: the values from 2147483648 to 4294967295 fit a 32-bit unsigned number
        // but not an int.
        r->sdp.rtpTsOffset = textOf(sdp, "rtpTsOffset").toUInt(nullptr, 10);
        dev->mcastRouteList.append(r);
    }
}

// Returns the names of the configurations that could not be read, and leaves the same list in
// dev->dspRefused on both ways out. Configurations beyond kMaxDspConfigs are not among them; they
// count as a cut.
QStringList OfflineData::readDsp(const QJsonValue &part, Device_t *dev)
{
    QStringList refused;
    // Set before the part is examined, so it tells that the archive had a DSP part even when that
    // part turns out unreadable.
    dev->dspInArchive = true;
    const QJsonObject o = part.toObject();
    if (!part.isObject() || !o.value(QLatin1String("dspArr")).isArray()) {
        // Nothing of it can be told apart: the whole part counts as refused.
        refused << tr("DSP 部分");
        dev->dspRefused = refused;
        qCWarning(lcOffline).nospace() << "device " << dev->devId << ": DSP part unreadable";
        return refused;
    }
    dev->currentDspId = intOf(o, "currentId");
    int position = 0;
    for (const QJsonValue &v : boundedArray(o, "dspArr", kMaxDspConfigs, dev->devId)) {
        // Counted from 1 for the user, as the label of a configuration without a name.
        ++position;
        const QJsonObject e = v.toObject();
        // fromJson takes text, so the element is written out again; an element that is no object
        // arrives there as "{}".
        const QString text = QString::fromUtf8(QJsonDocument(e).toJson(QJsonDocument::Compact));
        CDeviceDspData *config = newDspConfig(*dev);
        // Index and name are set before fromJson, so that a configuration whose text is refused
        // has them from the file and can be named in the report.
        config->setConfigIndex(intOf(e, "id"));
        config->setConfigName(textOf(e, "name"));
        bool taken = false;
        {
            MatrixGainScope gains;
            // A text the model refuses still gives a configuration, as it stands (empty).
            taken = config->fromJson(text, dev->version);
        }
        if (!taken) {
            // Not a cut: the configuration stays, empty, under its name, and the next save writes
            // it so. The report names it.
            const QString name = config->getConfigName();
            refused << (name.isEmpty() ? tr("第 %1 项").arg(position) : QLatin1Char('"') + name + QLatin1Char('"'));
            qCWarning(lcOffline).nospace() << "device " << dev->devId << ": DSP configuration "
                                           << dev->dspConfigList.size() << " refused, left empty";
        }
        dev->dspConfigList.append(config);
        delayMsec(50);
    }
    dev->dspRefused = refused;
    return refused;
}
