/*
 * Exports online devices into one project file on a pool thread while a timer in the owner's
 * thread watches that the work moves on. OnlineExportRun::start() hands the project to an
 * OnlineExportJob, whose run() asks the devices in turn over an ExportTransport, fills their
 * Device_t records and lets writeFile() save those read completely. Log lines travel back as
 * queued signals, the result through the future watcher. When the job's progress counter stands
 * still too long, the watchdog stops the job, and onJobReturned() cleans up. The job holds a raw
 * pointer to the project, so the project must outlive it.
 */
#include "offline/export/onlineexportjob.h"

#include "core/deviceregistry.h"
#include "core/devicesend.h"
#include "core/devmodellists.h"
#include "core/devrequests.h"
#include "core/mainrequestbuilders.h"
#include "core/udprequestsync.h"
#include "dsp/defaultconfig/core/tcprequestsync.h"
#include "dsp/diagram/core/diagramrequests.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/programs/core/programfiles.h"
#include "dsp/programs/core/programmessages.h"
#include "dsp/programs/core/programnames.h"
#include "offline/export/exportrules.h"
#include "offline/load/core/archiveloadnet.h"
#include "truncint.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

namespace {

Q_LOGGING_CATEGORY(lcExport, "tl.offline.export")

constexpr quint16 kSettingsPort = 9994;
constexpr quint16 kInfoPort = 9992;
const char kVirtualCard[] = "vPcmDock";
const char kCurConfig[] = "curConfig";

// Text that is empty or no JSON object gives an empty object, so resultOf() is then empty as well
// and a lost answer fails the same "succ" tests as a refusal.
QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QString resultOf(const QJsonObject &o)
{
    return o.value(QLatin1String("result")).toString();
}

QString textOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : (v.isDouble() ? QString::number(v.toDouble()) : QString());
}

int intOf(const QJsonObject &o, const char *key)
{
    return truncToInt(textOf(o, key).toDouble());
}

QString dotted(uint32_t ip)
{
    return QString::asprintf("%u.%u.%u.%u", (ip >> 24) & 0xff, (ip >> 16) & 0xff, (ip >> 8) & 0xff,
                             ip & 0xff);
}

// Only grows the list: entries it already holds keep their values and a longer list is not cut. A
// negative count is taken as 0 and one above kMaxChannelCount as that limit.
template<typename T> void sizeTo(QList<T> *list, int count, T fill)
{
    count = qBound(0, count, kMaxChannelCount);
    while (list->size() < count)
        list->append(fill);
}

CDeviceDspData *currentConfig(Device_t *dev)
{
    for (CDeviceDspData *c : dev->dspConfigList) {
        if (c && c->getConfigName() == QLatin1String(kCurConfig))
            return c;
    }
    return nullptr;
}

void setDeviceInfo(DspDeviceInfo *info, const QJsonObject &o)
{
    info->model = textOf(o, "model");
    info->dspVer = textOf(o, "dspVer");
    info->version = textOf(o, "version");
    info->chNumIn = intOf(o, "chNumIn");
    info->chNumOut = intOf(o, "chNumOut");
    info->memory = textOf(o, "memory");
    info->funcList = textOf(o, "funcList").split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// The slot number before the first "_"; -1 when the name holds none.
int slotOf(const QString &name)
{
    const int at = name.indexOf(QLatin1Char('_'));
    return at < 0 ? -1 : name.left(at).toInt();
}

class SocketTransport : public ExportTransport
{
public:
    uint32_t addressOf(const DeviceTarget &to) override { return DeviceSend::addressOf(to); }
    QString udp(const QString &request, const DeviceTarget &to, quint16 port) override
    {
        // As sendUdpRequestSync, but a stop ends the wait.
        return ArchiveLoadNet::deviceExchange(request, to, port, UdpRequestSync::kDefaultTimeoutMs,
                                              m_cancel.get());
    }
    void setCancel(JobCancel::Ptr cancel) override
    {
        // Copied before the move below: the datagram waits and the DSP link must both hold the
        // same token, and moving first would leave m_cancel empty.
        m_cancel = cancel;
        m_link.setCancel(std::move(cancel));
    }
    bool openDsp(const DeviceTarget &to) override { return m_link.open(to, 3000); }
    QString dsp(const QString &request) override { return m_link.request(request); }
    void closeDsp() override { m_link.close(); }

private:
    DeviceDspLink m_link;
    JobCancel::Ptr m_cancel;
};

} // namespace

ExportTransport::~ExportTransport() = default;

std::unique_ptr<ExportTransport> makeSocketExportTransport()
{
    return std::make_unique<SocketTransport>();
}

// What the steps for one device pass around. It lives for one turn of the loop in run(): src
// refers into the job's m_sources and dev into the project, neither owned here. line() sets
// failed, and run() reads it at the end of the turn.
struct OnlineExportJob::DeviceRun
{
    const ExportDeviceSource &src;
    Device_t *dev;
    QString name;
    DeviceTarget to;
    bool failed = false;
};

OnlineExportJob::OnlineExportJob(OfflineData *project, QList<ExportDeviceSource> sources,
                                 const SelectedParams &params, QString filePath,
                                 std::unique_ptr<ExportTransport> transport)
    : m_project(project)
    , m_sources(std::move(sources))
    , m_params(params)
    , m_filePath(std::move(filePath))
    , m_transport(std::move(transport))
{
    if (m_transport)
        m_transport->setCancel(m_stop);
}

OnlineExportJob::~OnlineExportJob() = default;

void OnlineExportJob::setPauses(int pageMs, int deviceMs)
{
    m_pageMs = pageMs;
    m_deviceMs = deviceMs;
}

// Returns false once the job is stopped, which the reading steps take as the order to leave.
bool OnlineExportJob::pause(int ms)
{
    return m_stop->wait(ms);
}

// An error line marks the device as failed but does not end its reading; the caller decides that.
// So a device may be counted as failed and still be in the file.
void OnlineExportJob::line(DeviceRun &run, const QString &text, bool ok)
{
    // A stopped job reports nothing more (its waits end with a cancel, not an answer).
    if (isStopped())
        return;
    if (!ok)
        run.failed = true;
    emit signal_appendDetailLog(text, ok);
}

QString OnlineExportJob::where(const DeviceRun &run) const
{
    return QStringLiteral(" ip = ") + dotted(m_transport->addressOf(run.to));
}

// Keeps two verdicts for a device. run.failed counts it among the failures, while complete decides
// whether it goes into the file: names, levels and, for some models, microphone data must be read,
// but a failed address, PTP or DSP step costs just its own part. With three devices, one offline
// and one without an address reply, failed is 2 and two are written.
ExportResult OnlineExportJob::run()
{
    ExportResult result;
    result.devices = m_sources.size();
    m_project->setSelectedParams(m_params);
    emit signal_appendDetailLog(
        tr("导出在线设备开始...设备数量为") + QString::number(m_sources.size()) + QLatin1Char('\n'), true);
    QStringList done;
    for (const ExportDeviceSource &src : m_sources) {
        if (isStopped())
            break;
        Device_t *dev = nullptr;
        for (Device_t *d : *m_project->deviceList()) {
            if (d && d->devId == src.devId) {
                dev = d;
                break;
            }
        }
        if (!dev)
            continue;
        DeviceRun run{src, dev, src.name, DeviceTarget{src.devId, DeviceBoard::Own}};
        if (src.detail.devId.isEmpty()) {
            // Gone since it was listed: shown checked, so its absence from the file is a failure.
            line(run, (dev->devName.isEmpty() ? src.devId : dev->devName) + tr(" ：设备已离线，未导出"),
                 false);
            ++result.failed;
            continue;
        }
        // The name it holds now: renamed elsewhere since the list was made, it announced so.
        const s_dev_detail now = getDevDetail(src.devId);
        // If either field is empty, no newer name is known and the one from the source list stays.
        // devName is changed along with run.name so that the file and the log agree.
        if (!now.devId.isEmpty() && !now.name.isEmpty()) {
            dev->devName = now.name;
            run.name = now.name;
        }
        line(run, run.name + tr(" 开始解析..."), true);
        emit signal_upDateLoadingText(run.name + tr(" 开始解析..."));
        const bool virtualCard = src.detail.model == QLatin1String(kVirtualCard);
        bool complete = true;
        if (!virtualCard) {
            readAddress(run);
            readPtp(run);
        }
        advance();
        complete = !isStopped() && readChannelNames(run) && readLevels(run, false) && readLevels(run, true);
        if (complete && DevModelLists::contains(6, src.detail.model))
            complete = readMicInfo(run);
        if (complete && m_params.dsp && !virtualCard && DevModelLists::contains(9, src.detail.model))
            readDsp(run);
        // Tested before the counting: a device cut short by a stop is neither counted as failed
        // nor put in done.
        if (isStopped())
            break;
        if (run.failed)
            ++result.failed;
        if (!complete)
            continue;
        done << src.devId;
        line(run, run.name + tr(" 导出完成") + QLatin1Char('\n'), true);
        emit signal_upDateLoadingText(run.name + tr(" 导出完成"));
        emit signal_upDateProgressBar(0);
        pause(m_deviceMs);
    }
    if (isStopped()) {
        result.stopped = true;
        return result;
    }
    writeFile(done, &result);
    return result;
}

// run() does not use the return value: a failure is logged and marks the device, and the record
// keeps the address fields it had.
bool OnlineExportJob::readAddress(DeviceRun &run)
{
    const QString reply = m_transport->udp(msgGetIp(), run.to, kSettingsPort);
    const QJsonObject o = parse(reply);
    if (resultOf(o) != QLatin1String("succ")) {
        line(run, run.name + tr(" ：获取Ip失败:") + reply + where(run), false);
        return false;
    }
    run.dev->isFixIp = intOf(o, "fixedIp");
    run.dev->ipAndMask = textOf(o, "ip");
    run.dev->gateway = textOf(o, "gw");
    run.dev->dns = textOf(o, "dns");
    advance();
    emit signal_upDateLoadingText(run.name + tr(" 获取IP成功"));
    return true;
}

bool OnlineExportJob::readPtp(DeviceRun &run)
{
    const QString reply = m_transport->udp(msgGetVersion(), run.to, kSettingsPort);
    const QJsonObject o = parse(reply);
    if (resultOf(o) != QLatin1String("succ")) {
        line(run, run.name + tr(" ：获取ptp dscp,流dscp失败:") + reply + where(run), false);
        return false;
    }
    run.dev->ptpDscp = intOf(o, "ptpDscp");
    run.dev->ptpPriority = intOf(o, "ptpPriority");
    run.dev->dscp = run.src.dscp;
    advance();
    emit signal_upDateLoadingText(run.name + tr(" 获取ptp成功"));
    return true;
}

// Drives one PagedLevels through both sides, for the gains or for the mutes. The lists are sized
// first because takeReply() drops a value whose channel has no entry. A false return, on bad pages
// or a stop, keeps the device out of the file.
bool OnlineExportJob::readLevels(DeviceRun &run, bool mutes)
{
    Device_t *dev = run.dev;
    if (mutes) {
        sizeTo(&dev->rxPhyMuteArray, run.src.phyChNumRx, 0);
        sizeTo(&dev->txPhyMuteArray, run.src.phyChNumTx, 0);
    } else {
        sizeTo(&dev->rxPhyGainList, run.src.phyChNumRx, 0.0f);
        sizeTo(&dev->txPhyGainList, run.src.phyChNumTx, 0.0f);
    }
    ExportRules::PagedLevels pages(mutes, run.src.phyChNumRx, run.src.phyChNumTx);
    while (!isStopped()) {
        const QString reply = m_transport->udp(pages.request(), run.to, run.src.port);
        const QJsonObject o = parse(reply);
        if (resultOf(o).isEmpty()) {
            // No answer: nothing is sent again; the watchdog ends the export.
            qCWarning(lcExport) << run.name << "no answer to" << pages.request() << ":" << reply;
            // Without advance() the counter stands still here, which is what makes the watchdog
            // stop the job; the loop then ends because pause() returns false.
            while (pause(m_pageMs)) {
            }
            return false;
        }
        const auto step = pages.takeReply(o, &dev->rxPhyGainList, &dev->txPhyGainList, &dev->rxPhyMuteArray,
                                          &dev->txPhyMuteArray);
        if (step == ExportRules::PagedLevels::Step::Failed) {
            const QString what = mutes ? tr(" ：获取静音失败:") : tr(" ：获取增益失败:");
            // With "succ" the device did answer and the page numbers did not fit, so the text is
            // the reason worked out by takeReply(); otherwise the raw reply shows the refusal.
            const QString why = resultOf(o) == QLatin1String("succ") ? pages.failReason() : reply;
            line(run, run.name + what + why + where(run) + QLatin1Char('\n'), false);
            return false;
        }
        if (!pause(m_pageMs))
            return false;
        advance();
        if (step == ExportRules::PagedLevels::Step::Done) {
            if (pages.droppedValues() > 0)
                qCWarning(lcExport) << run.name << pages.droppedValues()
                                    << "values beyond the channel lists dropped";
            emit signal_upDateLoadingText(run.name + (mutes ? tr(" 获取静音成功") : tr(" 获取增益成功")));
            return true;
        }
    }
    return false;
}

// Reads four name lists with one loop, each row of the table giving the request builder, the list
// to fill and its channel count. The lists are first filled up with empty strings, so a channel
// the device does not report keeps an empty name or the one already there.
bool OnlineExportJob::readChannelNames(DeviceRun &run)
{
    Device_t *dev = run.dev;
    const struct
    {
        QString (*request)(const QString &idStart);
        QStringList *names;
        int count;
    } lists[] = {{makeGetAllChNameRxRequest, &dev->rxChNameList, dev->chNumRx},
                 {makeGetAllChNameTxRequest, &dev->txChNameList, dev->chNumTx},
                 {makeGetAllPhyChNameRxRequest, &dev->phyRxChNameList, dev->phyChNumRx},
                 {makeGetAllPhyChNameTxRequest, &dev->phyTxChNameList, dev->phyChNumTx}};
    for (const auto &list : lists) {
        const int count = qBound(0, list.count, kMaxChannelCount);
        sizeTo(list.names, count, QString());
        int start = 0;
        // One page per request at least: never more requests than names.
        for (int pages = 0; start < count && pages <= count && !isStopped(); ++pages) {
            const QString request = list.request(QString::number(start));
            const QString reply = m_transport->udp(request, run.to, run.src.port);
            const QJsonObject o = parse(reply);
            if (resultOf(o) != QLatin1String("succ")) {
                line(run, run.name + tr(" ：获取通道名称失败:") + reply + where(run) + QLatin1Char('\n'), false);
                return false;
            }
            for (const QJsonValue &v : o.value(QLatin1String("arr")).toArray()) {
                const QJsonObject e = v.toObject();
                bool ok = false;
                const int id = textOf(e, "id").toInt(&ok);
                if (ok && id >= 0 && id < list.names->size())
                    (*list.names)[id] = textOf(e, "name");
            }
            bool ok = false;
            const int next = textOf(o, "idNext").toInt(&ok);
            // Ends this list without an error when idNext is missing or does not grow. With 64
            // names, idNext 32 leads to a request from 32, idNext 64 then ends the loop by its
            // condition, and a repeated 32 would end it here.
            if (!ok || next <= start)
                break;
            start = next;
            if (!pause(m_pageMs))
                return false;
        }
    }
    advance();
    return !isStopped();
}

// Takes the whole answer in one exchange on its own port. The two arrays carry no channel numbers:
// entry i belongs to input i, and inputs beyond the end of an array keep what they had, 0 if they
// are new. A failure keeps the device out of the file.
bool OnlineExportJob::readMicInfo(DeviceRun &run)
{
    const QString reply = m_transport->udp(msgGetInfo(), run.to, kInfoPort);
    const QJsonObject o = parse(reply);
    if (resultOf(o) != QLatin1String("succ")) {
        line(run, run.name + tr(" ：获取通道增益和幻象电源失败:") + reply + where(run) + QLatin1Char('\n'),
             false);
        return false;
    }
    Device_t *dev = run.dev;
    sizeTo(&dev->micGainList, run.src.phyChNumRx, 0);
    sizeTo(&dev->powerList, run.src.phyChNumRx, 0);
    const QJsonArray gains = o.value(QLatin1String("gainArr")).toArray();
    const QJsonArray powers = o.value(QLatin1String("powerArr")).toArray();
    // A device that reports more entries than it has inputs: the extra ones have no place.
    for (int i = 0; i < gains.size() && i < dev->micGainList.size(); ++i)
        dev->micGainList[i] = truncToInt(gains.at(i).toVariant().toString().toDouble());
    for (int i = 0; i < powers.size() && i < dev->powerList.size(); ++i)
        dev->powerList[i] = truncToInt(powers.at(i).toVariant().toString().toDouble());
    advance();
    emit signal_upDateLoadingText(run.name + tr(" 获取通道增益和幻象电源成功"));
    return true;
}

// A failure here is reported and clears dspValid, yet the device stays in the file, as run() takes
// no result from this step. Once the link is open it is closed whether the steps succeed or not.
void OnlineExportJob::readDsp(DeviceRun &run)
{
    if (!m_transport->openDsp(run.to)) {
        line(run, run.name + tr(" ：tcp连接失败，dsp配置导出失败"), false);
        run.dev->dspValid = false;
        return;
    }
    // A step that fails leaves the device's DSP part out of the file.
    if (!readDspSteps(run))
        run.dev->dspValid = false;
    m_transport->closeDsp();
}

// Fetches one stored program, checks it and appends it to dev->dspConfigList. On failure nothing
// is appended and *why holds the text for the log. The USB counts in dev must be set before, which
// readDspSteps() does from the version reply.
bool OnlineExportJob::readProgram(DeviceRun &run, const QString &storedName, const QJsonObject &versionReply,
                                  QString *why)
{
    Device_t *dev = run.dev;
    // A name without the slot form is a program of the old version: asked for to be converted.
    const bool oldVersion = !hasSlotForm(storedName);
    const QString reply = m_transport->dsp(makeGetConfigByNameConvertMsg(storedName, oldVersion));
    QJsonObject o = parse(reply);
    if (resultOf(o) != QLatin1String("succ")) {
        *why = reply.left(300);
        return false;
    }
    if (textOf(o, "name") != storedName) {
        *why = tr("应答的程式名不符");
        return false;
    }
    const QJsonObject config = o.value(QLatin1String("config")).toObject();
    switch (programFormatOf(programConfigVersion(config))) {
    case ProgramFormat::NotProgram:
        *why = tr("不是合法的配置");
        return false;
    case ProgramFormat::Old: {
        QJsonObject converted;
        if (!convertOldProgram(config, &converted)) {
            *why = tr("旧版本配置无法转换");
            return false;
        }
        o.insert(QStringLiteral("config"), converted);
        break;
    }
    case ProgramFormat::Current:
        break;
    }
    const int index = oldVersion ? -1 : slotOf(storedName);
    const QString text = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    // Plain pointer: it is deleted below if the config is refused, and goes into the device's list
    // if accepted. The counts and device info are set before checkConfigJson() and fromJson(), so
    // both work on an object that already describes the device.
    auto *program = new CDeviceDspData;
    program->setI2sChInNum(dev->phyChNumRx);
    program->setNetChInNum(dev->chNumRx);
    program->setUsbChInNum(dev->usbInNum);
    program->setI2sChOutNum(dev->phyChNumTx);
    program->setNetChOutNum(dev->chNumTx);
    program->setUsbChOutNum(dev->usbOutNum);
    setDeviceInfo(program->deviceInfo(), versionReply);
    program->setConfigIndex(index);
    program->setConfigName(storedName);
    advance();
    if (!program->checkConfigJson(text) || !program->fromJson(text, run.src.detail.version)) {
        delete program;
        *why = tr("配置与设备不符");
        return false;
    }
    // Set a second time so that the stored name and slot stand whatever fromJson() put in their
    // place.
    program->setConfigName(storedName);
    program->setConfigIndex(index);
    dev->dspConfigList.append(program);
    return true;
}

// The order matters: the version reply gives the USB counts that readProgram() copies, the
// programs must be listed before the last loaded name is looked up among them, and the current
// config comes last. A false return makes readDsp() drop the whole DSP part, while a single
// program that fails does not.
bool OnlineExportJob::readDspSteps(DeviceRun &run)
{
    Device_t *dev = run.dev;
    const QString version = run.src.detail.version;

    QString reply = m_transport->dsp(DiagramRequests::makeGetVersionRequest());
    QJsonObject o = parse(reply);
    if (resultOf(o) != QLatin1String("succ")) {
        line(run, run.name + tr(" ：tcp连接失败，dsp配置导出失败"), false);
        return false;
    }
    const QJsonObject versionReply = o;
    CDeviceDspData *cur = currentConfig(dev);
    const int chNumIn = intOf(o, "chNumIn");
    const int chNumOut = intOf(o, "chNumOut");
    // USB channels are what remains of the total: 50 inputs with 16 physical and 32 network ones
    // leave 2. A total below that sum would go negative and is held to 0.
    dev->usbInNum = qBound(0, chNumIn - dev->phyChNumRx - dev->chNumRx, kMaxChannelCount);
    dev->usbOutNum = qBound(0, chNumOut - dev->phyChNumTx - dev->chNumTx, kMaxChannelCount);
    dev->devListInfo.usbInNum = dev->usbInNum;
    dev->devListInfo.usbOutNum = dev->usbOutNum;
    if (cur) {
        setDeviceInfo(cur->deviceInfo(), o);
        cur->setUsbChInNum(dev->usbInNum);
        cur->setUsbChOutNum(dev->usbOutNum);
        cur->setConfigVersion(truncToInt(textOf(o, "dspVer").toDouble()));
    }
    advance();
    emit signal_upDateLoadingText(run.name + tr(" 设置usb通道数成功"));
    if (isStopped())
        return false;

    if (!DevModelLists::isLargeMatrixCode(run.src.detail.model)) {
        reply = m_transport->dsp(makeGetConfigNameArrMsg());
        o = parse(reply);
        if (resultOf(o) != QLatin1String("succ")) {
            line(run, run.name + tr(" ：获取dsp配置失败:") + reply + where(run), false);
            return false;
        }
        const QJsonValue names = o.value(QLatin1String("nameArr"));
        if (!names.isArray())
            qCWarning(lcExport) << "Missing nameArr field";
        // Every program the device holds goes into the file, or is named here as left out: a
        // load of the file puts back what it holds and nothing else.
        QStringList leftOut;
        for (const QJsonValue &v : names.toArray()) {
            if (isStopped())
                return false;
            advance();
            const QString programName = v.toString();
            if (programName.isEmpty())
                continue;
            if (dev->dspConfigList.size() >= kMaxDspConfigs) {
                qCWarning(lcExport) << run.name << "holds more programs than a device keeps:" << programName;
                leftOut << programName;
                continue;
            }
            QString why;
            if (!readProgram(run, programName, versionReply, &why)) {
                line(run, run.name + tr(" ：程式 %1 未导出: %2").arg(programName, why) + where(run), false);
                leftOut << programName;
            }
        }
        if (!leftOut.isEmpty())
            qCWarning(lcExport) << run.name << "programs not in the file:" << leftOut;
        emit signal_upDateLoadingText(run.name + tr(" 获取dsp配置列表成功"));
    }

    reply = m_transport->dsp(makeGetDefaultFileMsg());
    o = parse(reply);
    if (resultOf(o) != QLatin1String("succ")) {
        line(run, run.name + tr(" ：获取上次加载失败:") + reply + where(run), false);
        return false;
    }
    const QString last = textOf(o, "name");
    if (last.isEmpty()) {
        dev->currentDspId = 0;
    } else {
        // Needs the programs read above. The slot is taken from the name, "3_Hall" giving 3; if no
        // listed program has that name, currentDspId keeps its value.
        for (const CDeviceDspData *c : dev->dspConfigList) {
            if (c && c->getConfigName() == last && slotOf(last) >= 0) {
                dev->currentDspId = slotOf(last);
                emit signal_upDateLoadingText(run.name + tr(" 设置dsp上次加载成功"));
            }
        }
    }
    advance();
    if (isStopped())
        return false;

    reply = m_transport->dsp(makeGetConfigMsg());
    o = parse(reply);
    if (resultOf(o) != QLatin1String("succ")) {
        line(run, run.name + tr("  ：获取当前配置失败:") + reply + where(run), false);
        return false;
    }
    if (!cur || !cur->fromJson(reply, version)) {
        line(run, run.name + tr("  ：获取当前配置失败:") + reply.left(200) + where(run), false);
        return false;
    }
    // Named again after the parse, since currentConfig() finds the entry by this name.
    cur->setConfigName(QLatin1String(kCurConfig));
    advance();
    emit signal_upDateLoadingText(run.name + tr(" 设置当前dsp配置成功"));
    return true;
}

// Turns the finished devices into text and saves it, still in the job's thread. The slow flag is
// set before the long call so that the watchdog already uses the slow-write limit. A stop during
// that call ends the job with no file written.
void OnlineExportJob::writeFile(const QStringList &done, ExportResult *result)
{
    emit signal_upDateLoadingText(tr("开始写入文件..."));
    advance();
    for (const ExportDeviceSource &src : m_sources) {
        if (done.contains(src.devId) && DevModelLists::isLargeMatrixCode(src.detail.model))
            m_slowWrite = true;
    }
    // The writer's progress keeps the watchdog quiet while it runs (it runs in this thread) and
    // moves the bar (the records are the job's own: nobody else listens to them).
    const QMetaObject::Connection relay = QObject::connect(
        m_project, &OfflineData::signal_upDateProgressBar, m_project,
        [this] {
            advance();
            emit signal_upDateProgressBar(0);
        },
        Qt::DirectConnection);
    // A direct connection runs the lambda in the thread that emits, here the job's; a queued one
    // would wait for the event loop of the project's thread.
    const QMetaObject::Connection texts = QObject::connect(
        m_project, &OfflineData::signal_upDateLoadingText, m_project,
        [this](const QString &text) { emit signal_upDateLoadingText(text); }, Qt::DirectConnection);
    const QString text = done.isEmpty() ? QString() : m_project->exportOnlineDevices(done, m_stop.get());
    // The connections belong to the project, which outlives this job, and the lambdas hold this;
    // left in place, they could call into a deleted job.
    QObject::disconnect(relay);
    QObject::disconnect(texts);
    advance();
    if (isStopped()) {
        result->stopped = true;
        return;
    }
    // Set before the file is tried, so it counts the devices read completely and says nothing
    // about the write; fileWritten does.
    result->written = done.size();
    if (!done.isEmpty()) {
        // Through a temporary file: a failed write leaves the old file whole.
        result->fileWritten = OfflineData::writeArchiveFile(m_filePath, text, &result->fileError);
        if (!result->fileWritten)
            emit signal_appendDetailLog(tr("文件写入失败：") + result->fileError, false);
    }
    advance();
    emit signal_appendDetailLog(tr("导出在线设备结束"), true);
    advance();
}

// Returns true when progress has stood still for the limit of ticks in a row. With a limit of 3
// and readings 5, 5, 5, 5 the first is taken as new and the fourth reports. The idle count then
// starts over, so a further report needs the full limit again.
bool ExportWatchdog::tick(int progress, bool slowWrite)
{
    if (progress != m_last) {
        m_last = progress;
        m_idle = 0;
        return false;
    }
    ++m_idle;
    if (m_idle >= (slowWrite ? kMaxIdleSlowWrite : kMaxIdle)) {
        m_idle = 0;
        return true;
    }
    return false;
}

void ExportWatchdog::reset()
{
    m_last = -1;
    m_idle = 0;
}

OnlineExportRun::OnlineExportRun(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    qRegisterMetaType<ExportResult>("ExportResult");
    connect(m_timer, &QTimer::timeout, this, &OnlineExportRun::onTick);
    connect(&m_watcher, &QFutureWatcher<ExportResult>::finished, this, &OnlineExportRun::onJobReturned);
}

OnlineExportRun::~OnlineExportRun()
{
    cancel();
}

// Blocks until the job has returned. The pool thread works on the job and the project, so neither
// may go before waitForFinished(), and the job goes before the project it points to. With m_job
// null, a finished signal that arrives later is ignored; signal_finished is not emitted and the
// discard function is dropped uncalled.
void OnlineExportRun::cancel()
{
    if (!m_job)
        return;
    m_timer->stop();
    m_job->stop();
    m_watcher.waitForFinished();
    delete m_job;
    m_job = nullptr;
    m_project.reset();
    m_discard = nullptr;
}

void OnlineExportRun::setPauses(int pageMs, int deviceMs)
{
    m_pageMs = pageMs;
    m_deviceMs = deviceMs;
}

// Returns false for a null project or while a job is present; what was passed in is then destroyed
// with the arguments and discard is not called. After a true return this object owns project and
// job until cancel() or onJobReturned().
bool OnlineExportRun::start(std::unique_ptr<OfflineData> project, QList<ExportDeviceSource> sources,
                            const SelectedParams &params, const QString &filePath,
                            std::unique_ptr<ExportTransport> transport, std::function<void()> discard)
{
    if (m_job || !project)
        return false;
    m_project = std::move(project);
    m_job = new OnlineExportJob(m_project.get(), std::move(sources), params, filePath, std::move(transport));
    m_job->setPauses(m_pageMs, m_deviceMs);
    // Queued: the job's thread never touches the receivers.
    connect(m_job, &OnlineExportJob::signal_appendDetailLog, this, &OnlineExportRun::signal_appendDetailLog,
            Qt::QueuedConnection);
    connect(m_job, &OnlineExportJob::signal_upDateLoadingText, this,
            &OnlineExportRun::signal_upDateLoadingText, Qt::QueuedConnection);
    connect(m_job, &OnlineExportJob::signal_upDateProgressBar, this,
            &OnlineExportRun::signal_upDateProgressBar, Qt::QueuedConnection);
    m_discard = std::move(discard);
    m_failed = false;
    m_returned = false;
    m_watchdog.reset();
    // Takes the counter's present value as the base, so the first timer tick already counts as
    // idle if the job has not moved.
    m_watchdog.tick(m_job->progress(), false);
    // The lambda takes a copy of the pointer, not this, so the pool thread does not read m_job,
    // which the owner's thread changes.
    OnlineExportJob *job = m_job;
    m_watcher.setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [job] { return job->run(); }));
    m_timer->start(m_tickMs);
    return true;
}

// On a stall the job is asked to stop but not waited for, so the owner's thread stays free;
// onJobReturned() cleans up when the job ends and learns from m_failed that the watchdog was the
// cause.
void OnlineExportRun::onTick()
{
    if (!m_job || m_failed)
        return;
    if (!m_watchdog.tick(m_job->progress(), m_job->slowWrite()))
        return;
    m_timer->stop();
    m_failed = true;
    m_job->stop();
    emit signal_watchdogFailed();
}

void OnlineExportRun::onJobReturned()
{
    // Cancelled: the job was already waited for and dropped.
    if (!m_job)
        return;
    m_timer->stop();
    m_returned = true;
    ExportResult result = m_watcher.result();
    // Lines still queued from the job arrive before this (same queue, earlier).
    delete m_job;
    m_job = nullptr;
    m_project.reset();
    // After a watchdog stop the result is reported as stopped even if the job got to its end
    // meanwhile. The discard function runs in this case alone, once job and project are gone.
    if (m_failed) {
        result.stopped = true;
        if (m_discard)
            m_discard();
    }
    m_discard = nullptr;
    // Emitted last, when m_job is null again, so a receiver can call start() from here.
    emit signal_finished(result);
}
