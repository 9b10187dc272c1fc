/*
 * Loads archived settings onto online devices in two passes over the map from archived to online
 * id. Pass 1 sends the device's own settings, creates its multicast streams and records them in
 * m_created; pass 2 subscribes to those streams and changes IP addresses, so it must wait until
 * pass 1 has covered each pair. Requests go out through the environment one at a time, and each
 * reply is checked against the operation that was sent. A failed request is logged and the load
 * goes on, whereas a sample rate mismatch or a cancel ends the run.
 */
#include "offline/load/core/archiveloadjob.h"

#include "core/devmodellists.h"
#include "core/devrequests.h"
#include "devicewindow/core/setiprequests.h"
#include "dsp/diagram/core/diagramrequests.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/programs/core/programmessages.h"
#include "dsp/programs/core/programnames.h"
#include "offline/load/core/archiveloadrequests.h"
#include "truncint.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>

namespace R = ArchiveLoadRequests;

namespace {

QString dotted(uint32_t ip)
{
    return QHostAddress(ip).toString();
}

bool isError(const QString &reply)
{
    return reply.startsWith(QLatin1String("ERR:"));
}

// Requests name the device; its address is looked up as each one leaves.
DeviceTarget own(const LoadTarget &t)
{
    return DeviceTarget{t.devId, DeviceBoard::Own};
}

// Copies the items, not the pointers, so the copy shares no item with the source device. Null
// entries are dropped.
template<typename T> void copyOwned(const QList<T *> &from, QList<T *> *to)
{
    for (const T *item : from) {
        if (item)
            to->append(new T(*item));
    }
}

} // namespace

// Takes a snapshot the job can read without touching the live device record. Plain fields are
// copied one by one, so a new Device_t field reaches the job only once it is added here.
std::shared_ptr<const ArchivedDevice> ArchivedDevice::copyOf(const Device_t &dev)
{
    auto out = std::make_shared<ArchivedDevice>();
    Device_t &c = out->records;
    c.channelData() = dev.channelData();
    c.devId = dev.devId;
    c.devName = dev.devName;
    c.version = dev.version;
    c.subVersion = dev.subVersion;
    c.devModel = dev.devModel;
    c.model = dev.model;
    c.oemModel = dev.oemModel;
    c.customType = dev.customType;
    c.canGpio = dev.canGpio;
    c.sampleRate = dev.sampleRate;
    c.sampleByteNum = dev.sampleByteNum;
    c.packetTime = dev.packetTime;
    c.pFrameNum = dev.pFrameNum;
    c.delayMs = dev.delayMs;
    c.sampleBitDepth = dev.sampleBitDepth;
    c.ptpDscp = dev.ptpDscp;
    c.dscp = dev.dscp;
    c.isFixIp = dev.isFixIp;
    c.chNumRx = dev.chNumRx;
    c.chNumTx = dev.chNumTx;
    c.phyChNumRx = dev.phyChNumRx;
    c.phyChNumTx = dev.phyChNumTx;
    c.usbInNum = dev.usbInNum;
    c.usbOutNum = dev.usbOutNum;
    c.ptpPriority = dev.ptpPriority;
    c.ipAndMask = dev.ipAndMask;
    c.gateway = dev.gateway;
    c.dns = dev.dns;
    copyOwned(dev.mcastList, &c.mcastList);
    copyOwned(dev.ucastRouteList, &c.ucastRouteList);
    copyOwned(dev.mcastRouteList, &c.mcastRouteList);
    c.devListInfo = dev.devListInfo;
    c.gpioInfoList = dev.gpioInfoList;
    c.qhbUnits = dev.qhbUnits;
    c.qhuUnits = dev.qhuUnits;
    c.currentDspId = dev.currentDspId;
    c.dspValid = dev.dspValid;
    c.dspInArchive = dev.dspInArchive;
    c.dspRefused = dev.dspRefused;
    // True even when no program could be read, as long as the archive had a DSP part. dsp() needs
    // this to tell "no DSP stored" from "DSP stored but refused".
    out->hasDsp = dev.dspInArchive || !dev.dspConfigList.isEmpty();
    out->refusedDsp = dev.dspRefused;
    for (const CDeviceDspData *p : dev.dspConfigList) {
        if (!p)
            continue;
        // Only the "config" object is kept, as that is what gets sent. Text that does not parse
        // gives an empty object rather than an error.
        const QJsonObject config =
            QJsonDocument::fromJson(p->toJson().toUtf8()).object().value(QLatin1String("config")).toObject();
        out->programs.append({p->getConfigName(), p->getConfigIndex(), config});
    }
    return out;
}

ArchiveLoadJob::ArchiveLoadJob(ArchiveLoadEnv *env, const QMap<QString, QString> &devMap,
                               const SelectedParams &params)
    : m_env(env)
    , m_devMap(devMap)
    , m_params(params)
{}

// Must match the progress() calls of both passes. With two chosen steps and two paired devices,
// one of them with GPIO lines, the total is 2 * 2 + 1 = 5.
int ArchiveLoadJob::stepCount(const QMap<QString, QString> &devMap, const SelectedParams &params,
                              const std::function<const ArchivedDevice *(const QString &)> &archived)
{
    int perDevice = 0;
    for (int f = 0; f <= SelectedParams::Dsp; ++f) {
        // The sample rate is only compared, never sent, so it has no step of its own.
        if (f != SelectedParams::SampleRate && params.flag(f))
            ++perDevice;
    }
    if (params.route)
        ++perDevice;
    int steps = 0;
    for (auto it = devMap.cbegin(); it != devMap.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        steps += perDevice;
        const ArchivedDevice *dev = archived ? archived(it.key()) : nullptr;
        if (dev && dev->records.canGpio > 0)
            ++steps;
    }
    return steps;
}

uint32_t ArchiveLoadJob::addressOf(const QString &ipAndMask)
{
    const QString address = ipAndMask.section(QLatin1Char('/'), 0, 0).trimmed();
    QHostAddress parsed;
    // QHostAddress also accepts short forms such as "10.1", which the dot count turns away. The
    // protocol test catches IPv6 text with an embedded IPv4 part, which has three dots too.
    if (address.count(QLatin1Char('.')) != 3 || !parsed.setAddress(address) ||
        parsed.protocol() != QAbstractSocket::IPv4Protocol)
        return 0;
    return parsed.toIPv4Address();
}

ArchiveLoadOutcome ArchiveLoadJob::run()
{
    QElapsedTimer timer;
    timer.start();
    m_env->clearLog();
    m_env->setMaxProgress(
        stepCount(m_devMap, m_params, [this](const QString &id) { return m_env->archived(id); }));
    m_env->line(tr("加载设备开始...") + QLatin1Char('\n'), true);

    // Records the cancel state and the elapsed time on each call, so the outcome is up to date at
    // whichever return follows.
    const auto stopped = [&] {
        m_out.cancelled = m_env->cancelled();
        m_out.elapsedMs = timer.elapsed();
        return m_out.cancelled;
    };
    for (auto it = m_devMap.cbegin(); it != m_devMap.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        const bool goOn = pass1(it.key(), it.value());
        // stopped() comes first so that the elapsed time is also recorded when pass 1 gave up.
        if (stopped() || !goOn)
            return m_out;
    }
    m_env->wait(kPassWaitMs);
    for (auto it = m_devMap.cbegin(); it != m_devMap.cend(); ++it) {
        if (stopped())
            return m_out;
        if (!it.value().isEmpty())
            pass2(it.key(), it.value());
    }
    m_env->wait(kEndWaitMs);
    if (stopped())
        return m_out;
    m_env->line(tr("总耗时%1ms").arg(m_out.elapsedMs), true);
    return m_out;
}

// Returns false only when the whole run must end because of a sample rate mismatch. A device that
// is missing or fails some requests still returns true, and the next one gets its turn.
bool ArchiveLoadJob::pass1(const QString &archivedId, const QString &onlineId)
{
    qDebug() << "archive load:" << archivedId << "->" << onlineId;
    const ArchivedDevice *archived = m_env->archived(archivedId);
    LoadTarget t;
    // The user chose this device: one that cannot be loaded is told, never passed over.
    if (!archived) {
        notLoaded(archivedId, onlineId, tr("存档中没有此设备，未加载"));
        return true;
    }
    if (!m_env->target(onlineId, &t)) {
        notLoaded(archivedId, onlineId, tr("设备不在线，未加载"));
        return true;
    }
    const Device_t *dev = &archived->records;
    m_env->line(tr("设备 : ") + t.name + tr(" 开始加载..."), true);

    if (dev->canGpio > 0) {
        gpio(*dev, t);
        m_env->progress();
    }
    // The job does not change the sample rate itself; it stops and asks the user to do so. Only
    // models in list 3 are held to this here, while dsp() makes its own check for any model.
    if (m_params.sampleRate && DevModelLists::contains(3, dev->model) && t.sampleRate != dev->sampleRate) {
        abort(tr("请先手动修改设备 ") + t.name + tr(" 采样率为:") + QString::number(dev->sampleRate));
        return false;
    }
    if (m_params.devName) {
        // The name it announces now is the one it holds: the same name is not sent again.
        if (dev->devName.trimmed() == t.name.trimmed())
            m_env->line(t.name + QLatin1Char(' ') + tr("名字未变，未发送"), true);
        else if (request(t, R::setDevName(dev->devName), t.port, kTimeoutMs))
            m_env->line(t.name + QLatin1Char(' ') + dev->devName + QLatin1Char(' ') + tr("设置名字成功"),
                        true);
        m_env->progress();
    }
    if (m_params.chName) {
        channelNames(*dev, t);
        m_env->progress();
    }
    if (m_params.chGain) {
        channelGains(*dev, t);
        m_env->progress();
    }
    struct Single
    {
        bool on;
        QString text;
        quint16 port;
        int timeoutMs;
        QString done;
    };
    // An unchanged packet size leaves the request text empty. The loop below then sends nothing
    // but still counts the step.
    const bool packetDiffers = dev->pFrameNum != t.pFrameNum;
    // The texts are built for all rows, chosen or not, and nothing leaves before the loop. A delay
    // of 1.5 ms is sent as 1500.
    const Single singles[] = {
        {m_params.sampleDepth, R::setSampleByteNum(dev->sampleByteNum), kStreamPort, kTimeoutMs,
         tr("设置采样深度成功")},
        {m_params.networkDelay, R::setDelayUs(truncToInt(dev->delayMs * 1000.0)), kStreamPort, kTimeoutMs,
         tr("设置延时成功")},
        {m_params.packetSize, packetDiffers ? R::setPacketTimeDiv(dev->packetTime) : QString(), kSettingsPort,
         kTimeoutMs, tr("设置包时间成功")},
        {m_params.ptpPriority, R::setPtpPriority(dev->ptpPriority), kSettingsPort, kLongTimeoutMs,
         tr("设置时钟优先级成功")},
        {m_params.ptpDscp, R::setPtpDscp(dev->ptpDscp), kSettingsPort, kLongTimeoutMs, tr("设置ptpDscp成功")},
        {m_params.streamDscp, R::setDscp(dev->dscp), kStreamPort, kTimeoutMs, tr("设置流dscp成功")},
    };
    for (const Single &s : singles) {
        if (!s.on)
            continue;
        if (!s.text.isEmpty() && request(t, s.text, s.port, s.timeoutMs))
            report(t, s.done);
        m_env->progress();
    }
    if (m_params.route) {
        // Takes the id instead of t, because routes() looks the target up again after the requests
        // above.
        routes(*dev, onlineId);
        m_env->progress();
    }
    if (m_params.dsp) {
        if (!dsp(*archived, t))
            return false;
        m_env->progress();
    }
    return true;
}

// Sends the archived lines one by one and goes on after a failure. Each success is reported by
// itself, unlike names and gains, which report once for the whole set.
bool ArchiveLoadJob::gpio(const Device_t &dev, const LoadTarget &t)
{
    bool all = true;
    // canGpio may claim more lines than the archive holds.
    const int count = qMin(dev.canGpio, dev.gpioInfoList.size());
    // The large matrix's GPIO lines live on its first unit as well: the unit of the device being
    // loaded, not of the archived one (another device when the ids differ).
    const bool unit = DevModelLists::isLargeMatrixName(dev.devId);
    for (int i = 0; i < count; ++i) {
        const QString text = R::setGpioInfo(dev, i, t.devId);
        // The unit's copy goes out without waiting for an answer, so only the request to the
        // device itself decides the result.
        if (unit && !m_env->cancelled())
            m_env->sendOnly(text, DeviceTarget{t.devId, DeviceBoard::HostUnit}, kGpioUnitPort);
        if (request(t, text, kGpioPort, kTimeoutMs))
            report(t, tr("设置GPIO成功"));
        else
            all = false;
    }
    return all;
}

// Sends the four name lists in turn and reports success once, if no request failed. Empty lists
// count as success.
void ArchiveLoadJob::channelNames(const Device_t &dev, const LoadTarget &t)
{
    struct List
    {
        const char *ops;
        int count;
        const QStringList &names;
    };
    const List lists[] = {{"setChNameRx", dev.chNumRx, dev.rxChNameList},
                          {"setChNameTx", dev.chNumTx, dev.txChNameList},
                          {"setPhyChNameRx", dev.phyChNumRx, dev.phyRxChNameList},
                          {"setPhyChNameTx", dev.phyChNumTx, dev.phyTxChNameList}};
    bool all = true;
    for (const List &l : lists) {
        // A list shorter than its count is never read past its end.
        const int n = qMin(l.count, l.names.size());
        // request() stands before "&& all" on purpose: the other way round, the first failure
        // would keep the remaining names from being sent.
        for (int i = 0; i < n; ++i)
            all = request(t, R::setChName(l.ops, i, l.names.at(i)), t.port, kTimeoutMs) && all;
    }
    if (all)
        report(t, tr("设置通道名字成功"));
}

void ArchiveLoadJob::channelGains(const Device_t &dev, const LoadTarget &t)
{
    bool all = true;
    // A channel needs both a gain and a mute value. With 4 channels, 4 gains and 2 mutes, only
    // channels 0 and 1 are sent.
    const int rx = qMin(dev.phyChNumRx, qMin(dev.rxPhyGainList.size(), dev.rxPhyMuteArray.size()));
    for (int i = 0; i < rx; ++i) {
        all = request(t, R::setGain("setPhyGainDbRx", i, dev.rxPhyGainList.at(i)), t.port, kTimeoutMs) && all;
        all = request(t, R::setMute("setPhyMuteRx", i, dev.rxPhyMuteArray.at(i)), t.port, kTimeoutMs) && all;
    }
    const int tx = qMin(dev.phyChNumTx, qMin(dev.txPhyGainList.size(), dev.txPhyMuteArray.size()));
    for (int i = 0; i < tx; ++i) {
        all = request(t, R::setGain("setPhyGainDbTx", i, dev.txPhyGainList.at(i)), t.port, kTimeoutMs) && all;
        all = request(t, R::setMute("setPhyMuteTx", i, dev.txPhyMuteArray.at(i)), t.port, kTimeoutMs) && all;
    }
    if (all)
        report(t, tr("设置通道增益成功"));
}

// The line feed keeps address and name apart, so different pairs do not run together into one key.
QString ArchiveLoadJob::streamKey(const QString &address, const QString &name)
{
    return address + QLatin1Char('\n') + name;
}

// Draws a random group 239.69.a.b that is neither announced on the network nor handed out earlier
// in this run. Returns an empty string when no free one turns up.
QString ArchiveLoadJob::newGroup()
{
    // Seeded once per job; seeding again on each call could repeat the same draws.
    if (!m_seeded) {
        m_random.seed(m_env->randomSeed());
        m_seeded = true;
    }
    std::uniform_int_distribution<int> part(2, 253);
    // 252 x 252 candidates; give up long before that if the network is full of streams.
    for (int tries = 0; tries < 4096; ++tries) {
        const int a = part(m_random);
        const int b = part(m_random);
        // With a = 10 and b = 20 this gives 0xEF450A14, which is 239.69.10.20.
        const uint32_t group = (239u << 24) | (69u << 16) | (uint32_t(a) << 8) | uint32_t(b);
        s_sdp announced{};
        // A group drawn a moment ago may not be announced yet, so the job's own list has to be
        // checked as well.
        if (m_newGroups.contains(group) || m_env->announcedStream(group, &announced))
            continue;
        m_newGroups.append(group);
        return dotted(group);
    }
    return QString();
}

// Clears the device's present receive channels and streams, then creates the archived streams and
// sets the unicast routes. Multicast routes wait for pass 2, because their streams may come from
// devices that are handled later in this pass.
void ArchiveLoadJob::routes(const Device_t &dev, const QString &onlineId)
{
    LoadTarget t;
    // A fresh lookup, so that the channels and streams to clear are those known now and not those
    // at the start of the pass.
    if (!m_env->target(onlineId, &t)) {
        notLoaded(dev.devId, onlineId, tr("设备不在线，路由未设置"));
        return;
    }
    bool cleared = true;
    for (int ch : t.routedRxChannels)
        cleared = request(t, msgClrRxCh(ch), t.port, kTimeoutMs) && cleared;
    bool clearedStreams = true;
    for (const auto &s : t.ownStreams)
        clearedStreams =
            request(t, R::clrMcastTx(t.devId, s.first, s.second), t.port, kTimeoutMs) && clearedStreams;

    bool created = true;
    for (const OfflineMcast *m : dev.mcastList) {
        if (!m)
            continue;
        QString address;
        // 0 asks for a new random group and 1 keeps the archived address. Any other value leaves
        // the address empty: the request is still sent, but there is no address to remember for
        // pass 2.
        if (m->isFixIp == 0) {
            address = newGroup();
            if (address.isEmpty()) {
                fail(t, QStringLiteral("setMcastTx ") + m->mcastName, tr("没有空闲的组播地址"));
                created = false;
                continue;
            }
        } else if (m->isFixIp == 1) {
            address = m->ip;
        }
        QJsonArray channels;
        for (int ch : m->srcChIdArr)
            channels.append(QString::number(ch));
        // The stream leaves from where the device is now.
        const uint32_t source = m_env->addressOf(own(t));
        const QJsonObject sdp = R::newStreamSdp(source, address, m->port, m->chNum, dev.sampleByteNum);
        if (!address.isEmpty()) {
            // Pass 2 falls back to this stream, never to the archived address.
            Created c;
            c.sdp.srcIp = source;
            c.sdp.dstIp = addressOf(address);
            c.sdp.dstPort = m->port;
            // Clamped before narrowing: 300 channels become 255, where a bare cast would give 44.
            c.sdp.chNum = uint8_t(qMin<uint32_t>(m->chNum, 255));
            c.sdp.sampleByteNum = uint8_t(qBound(0, dev.sampleByteNum, 255));
            c.sdp.rtpTsOffset = 0;
            m_created.insert(streamKey(m->ip, m->mcastName), c);
        }
        created = request(t, msgSetMcastTx(m->mcastName, sdp, channels), t.port, kTimeoutMs) && created;
        m_env->wait(kStreamWaitMs);
    }

    bool unicast = true;
    for (const OfflineUcastRoute *r : dev.ucastRouteList) {
        if (!r)
            continue;
        // The archive names the source by its archived id, so it is translated to the online
        // device paired with it. A source without a pair keeps its archived id.
        const QString paired = m_devMap.value(r->srcDevId);
        const QString source = paired.isEmpty() ? r->srcDevId : paired;
        unicast = request(t, msgSetUcastRx(source, r->srcChId, r->dstChId), t.port, kTimeoutMs) && unicast;
    }
    if (cleared)
        report(t, tr("清除路由成功"));
    if (clearedStreams)
        report(t, tr("清除组播成功"));
    if (created)
        report(t, tr("创建组播成功"));
    if (unicast)
        report(t, tr("设置单播路由成功"));
}

// Replaces the device's programs with the archived ones, then selects the current program and
// sends the live configuration. Returns false only on a sample rate mismatch; other failures are
// logged and the run continues.
bool ArchiveLoadJob::dsp(const ArchivedDevice &archived, const LoadTarget &t)
{
    const Device_t &dev = archived.records;
    if (m_env->cancelled())
        return true;
    // Without DSP in the archive there is nothing to put in place of the device's own.
    if (!archived.hasDsp) {
        report(t, tr("存档中没有DSP配置，设备的DSP未改动"));
        return true;
    }
    // A part of it the reader refused would go as an empty configuration: none of it goes.
    if (!archived.refusedDsp.isEmpty()) {
        fail(t, QStringLiteral("DSP"),
             tr("存档中的DSP配置不适合此设备，设备的DSP未改动: %1")
                 .arg(archived.refusedDsp.join(QStringLiteral(", "))));
        return true;
    }
    if (t.sampleRate != dev.sampleRate) {
        abort(tr("请先修改设备") + t.name + tr("采样率为:") + QString::number(dev.sampleRate));
        return false;
    }
    // Read before anything is stored, because the deletions below are decided from what the device
    // held beforehand.
    const QString names = m_env->tcp(makeGetConfigNameArrMsg(), own(t));
    if (!R::replyOk(names, QStringLiteral("getConfigNameArr"))) {
        fail(t, QStringLiteral("getConfigNameArr"), names);
        return true;
    }
    QStringList held; // the device's programs now
    for (const QJsonValue &v :
         QJsonDocument::fromJson(names.toUtf8()).object().value(QLatin1String("nameArr")).toArray()) {
        if (!v.toString().isEmpty())
            held << v.toString();
    }
    const QList<LoadProgram> &programs = archived.programs;
    QStringList archivedNames;
    for (const LoadProgram &p : programs)
        archivedNames << p.name;
    QStringList deleted;
    // Each program is stored over the one of its name; only once it is in place does the one that
    // held its slot under another name go. A program the archive does not replace stays: the load
    // deletes nothing it does not put back.
    // Positions count over the device's whole list, as the archive holds it.
    for (int k = 0; k < programs.size(); ++k) {
        const LoadProgram &p = programs.at(k);
        // "curConfig" is the live configuration, not a stored program; it is sent at the end of
        // this method.
        if (p.name.isEmpty() || p.name == QLatin1String("curConfig"))
            continue;
        const bool stored = tcpRequest(t, makeSaveConfigToFileMsg(p.name, p.config));
        // The number is the place in the archived list, so skipped entries leave gaps: with
        // "curConfig" first, the next program is reported as 2.
        if (stored)
            report(t, tr("保存第%1配置成功").arg(k + 1));
        m_env->wait(kProgramWaitMs);
        // After a failed save nothing is deleted, so the slot keeps the program it had.
        if (!stored || !hasSlotForm(p.name))
            continue;
        for (const QString &name : qAsConst(held)) {
            // If the archive's program for slot 3 has a new name, the held program of slot 3 under
            // its old name goes. A held name that also occurs in the archive stays, as it is
            // overwritten by its own save.
            if (name == p.name || archivedNames.contains(name) || !hasSlotForm(name) ||
                programSlotNumber(name) != programSlotNumber(p.name))
                continue;
            if (deleteProgram(t, name)) {
                report(t, tr("删除当前配置成功") + QStringLiteral(": ") + name);
                deleted << name;
            }
            m_env->wait(kProgramWaitMs);
        }
    }
    QStringList kept;
    for (const QString &name : qAsConst(held)) {
        // Programs whose deletion failed are listed here too, since they are still on the device.
        if (!archivedNames.contains(name) && !deleted.contains(name))
            kept << name;
    }
    if (!kept.isEmpty())
        report(t, tr("设备上存档中没有的程式保留: %1").arg(kept.join(QStringLiteral(", "))));
    // 0 loads the factory configuration and -1 loads nothing. Other values are matched against the
    // archived index of a program, not its position in the list.
    if (dev.currentDspId == 0) {
        if (tcpRequest(t, makeLoadFromFactoryMsg()))
            report(t, tr("加载默认配置成功"));
    } else if (dev.currentDspId != -1) {
        const LoadProgram *current = nullptr;
        for (const LoadProgram &p : programs) {
            if (p.index == dev.currentDspId) {
                current = &p;
                break;
            }
        }
        if (!current)
            fail(t, QStringLiteral("loadFromFile"), tr("存档中没有第%1个配置").arg(dev.currentDspId));
        else if (tcpRequest(t, makeLoadFromFileMsg(current->name)))
            report(t, tr("加载当前配置成功"));
    }
    // Sent after the program load, so that the live configuration is the last one the device
    // receives.
    const LoadProgram *live = nullptr;
    for (const LoadProgram &p : programs) {
        if (p.name == QLatin1String("curConfig")) {
            live = &p;
            break;
        }
    }
    if (!live)
        qDebug() << "curDspData = nullptr " << dev.devId;
    else if (tcpRequest(t, DiagramRequests::makeSetConfigRequest(live->config)))
        report(t, tr("设置配置成功"));
    return true;
}

// Looks the target up again, because pass 1 may have changed what is known about the device. The
// routes go first, while the device still has the address it is being reached at.
void ArchiveLoadJob::pass2(const QString &archivedId, const QString &onlineId)
{
    const ArchivedDevice *archived = m_env->archived(archivedId);
    LoadTarget t;
    if (!archived)
        return; // told in pass 1
    if (!m_env->target(onlineId, &t)) {
        // Without routes or IP chosen there was nothing to do here, so an offline device is not
        // worth a message.
        if (m_params.route || m_params.ip)
            notLoaded(archivedId, onlineId, tr("设备不在线，组播路由和IP未设置"));
        return;
    }
    const Device_t *dev = &archived->records;
    if (m_params.route) {
        mcastRoutes(*dev, t);
        m_env->progress();
    }
    if (m_params.ip) {
        // An id the registry does not know gets no IP request, but its step still counts.
        if (m_env->registryKnows(onlineId))
            ipSettings(*dev, onlineId, t);
        m_env->progress();
    }
}

// Picks the stream description for each archived route from the best source at hand: what the
// network announces now, else what pass 1 created, else the archived one.
void ArchiveLoadJob::mcastRoutes(const Device_t &dev, const LoadTarget &t)
{
    for (const OfflineMcastRoute *r : dev.mcastRouteList) {
        if (!r)
            continue;
        // The route names its stream by the archived group address and the stream's name.
        const auto created = m_created.constFind(streamKey(r->srcDevId, r->mcastName));
        s_sdp sdp = r->sdp;
        uint32_t group = addressOf(r->srcDevId);
        if (created != m_created.cend()) {
            sdp = created->sdp;
            group = sdp.dstIp;
        }
        s_sdp announced{};
        // By now the group is the new one if the stream was recreated, so the lookup does not find
        // an older stream at the archived address. 0 means the archived address could not be read,
        // and then no lookup is made.
        if (group != 0 && m_env->announcedStream(group, &announced))
            sdp = announced;
        if (request(t, msgSetMcastRx(sdp, r->srcChId, r->dstChId), t.port, kTimeoutMs))
            report(t, tr("设置组播路由成功"));
    }
}

// Sends the archived IP settings to the device and, for a large matrix, to its units as well. Each
// expectSetIp is followed by one setIpAnswered for the same id, even after a failure or cancel, so
// a new early return must not come between them.
void ArchiveLoadJob::ipSettings(const Device_t &dev, const QString &onlineId, const LoadTarget &t)
{
    const bool fixed = dev.isFixIp != 0;
    // Automatic addressing also leaves 0 here, because the coming address is unknown. That is why
    // the invalid case below tests fixed as well.
    const uint32_t newIp = fixed ? addressOf(dev.ipAndMask) : 0;
    if (fixed && newIp == 0) {
        fail(t, QStringLiteral("setIp"), tr("存档中的IP地址无效: %1").arg(dev.ipAndMask));
        return;
    }
    const auto textFor = [&](const QString &devId) {
        return fixed ? msgSetIp(devId, QStringLiteral("1"), dev.ipAndMask, dev.gateway, dev.dns)
                     : R::automaticIp(devId);
    };
    // The device may already have its new address when it answers, so that address is accepted as
    // a sender too.
    QList<uint32_t> alsoFrom;
    if (newIp != 0)
        alsoFrom.append(newIp);
    // Announced before the request leaves, as the device can move before its answer has been
    // handled.
    m_env->expectSetIp(onlineId);
    if (newIp != 0)
        m_env->expectMove(onlineId, newIp);
    QString answer;
    // With automatic addressing there is no new address to listen for, so the device id is passed
    // instead to recognise the answer.
    if (request(t, textFor(onlineId), kSettingsPort, kLongTimeoutMs, alsoFrom, fixed ? QString() : onlineId,
                &answer))
        report(t, tr("设置ip成功"));

    if (!DevModelLists::isLargeMatrixName(dev.devId)) {
        m_env->setIpAnswered(onlineId, answer);
        return;
    }
    QList<QPair<QString, QString>> unitAnswers;
    bool units = true;
    for (int unit : {2, 3}) {
        const QString unitId = SetIpRequests::unitDevId(onlineId, dev.model, unit);
        // An empty id means there is no such unit for this device, so it is skipped.
        if (unitId.isEmpty())
            continue;
        QList<uint32_t> from = alsoFrom;
        const DeviceBoard board = unit == 2 ? DeviceBoard::HostUnit : DeviceBoard::ExtUnit;
        // An address of 0 is unknown and is not added to the accepted senders.
        if (const uint32_t unitIp = m_env->addressOf(DeviceTarget{onlineId, board}))
            from.append(unitIp);
        m_env->expectSetIp(unitId);
        QString unitAnswer;
        // As with the names, the request stands first so that a failure of unit 2 does not keep
        // unit 3 from being asked.
        units = request(t, textFor(unitId), kSettingsPort, kTimeoutMs, from, fixed ? QString() : unitId,
                        &unitAnswer) &&
                units;
        unitAnswers.append({unitId, unitAnswer});
    }
    if (units)
        report(t, tr("设置ip成功"));
    // Once the units were asked: they are reached through the host's record.
    m_env->setIpAnswered(onlineId, answer);
    for (const auto &u : qAsConst(unitAnswers))
        m_env->setIpAnswered(u.first, u.second);
}

// Sends one request and waits for its reply. False means it failed, which is already logged, or
// that the job was cancelled. On a cancel before sending, replyOut is left untouched, so callers
// should pass an empty string.
bool ArchiveLoadJob::request(const LoadTarget &t, const QString &text, quint16 port, int timeoutMs,
                             const QList<uint32_t> &alsoFrom, const QString &namedDevId, QString *replyOut)
{
    if (m_env->cancelled())
        return false;
    const QString reply = m_env->udp(text, own(t), port, timeoutMs, alsoFrom, namedDevId);
    if (replyOut)
        *replyOut = reply;
    // The operation name is taken from the request text itself, so the check cannot drift from
    // what was sent.
    const QString ops = R::opsOf(text);
    if (R::replyOk(reply, ops))
        return true;
    fail(t, ops, reply);
    return false;
}

bool ArchiveLoadJob::tcpRequest(const LoadTarget &t, const QString &text)
{
    if (m_env->cancelled())
        return false;
    const QString reply = m_env->tcp(text, own(t));
    const QString ops = R::opsOf(text);
    if (R::replyOk(reply, ops))
        return true;
    fail(t, ops, reply);
    return false;
}

// Does not use tcpRequest, because that would log a "notFound" reply as a failure.
bool ArchiveLoadJob::deleteProgram(const LoadTarget &t, const QString &name)
{
    if (m_env->cancelled())
        return false;
    const QString reply = m_env->tcp(makeDeleteFileMsg(name, true), own(t));
    if (R::replyOk(reply, QStringLiteral("deleteFile")))
        return true;
    // Already gone is what was asked for.
    const QJsonObject o = QJsonDocument::fromJson(reply.toUtf8()).object();
    if (o.value(QLatin1String("ops")).toString() == QLatin1String("deleteFile") &&
        o.value(QLatin1String("reason")).toString() == QLatin1String("notFound"))
        return true;
    fail(t, QStringLiteral("deleteFile"), reply);
    return false;
}

// Logs the failure and adds it to the outcome, but not after a cancel, when requests fail only
// because the job is ending.
void ArchiveLoadJob::fail(const LoadTarget &t, const QString &what, const QString &why)
{
    if (m_env->cancelled())
        return;
    // The address is looked up now, so the line shows where the device is at this moment and not
    // where it was when t was filled.
    m_env->line(t.name + QLatin1Char(' ') + what + QLatin1Char(' ') + tr("失败") + QStringLiteral(": ") +
                    reasonText(why) + QStringLiteral(" ip= ") + dotted(m_env->addressOf(own(t))),
                false);
    m_out.failed.append(t.name + QStringLiteral(": ") + what);
}

// Turns a failure into text for the log. Empty means no answer, text without "ERR:" came from the
// device, and the rest came from the transport. Unknown texts are cut to 300 characters to keep
// the log line short.
QString ArchiveLoadJob::reasonText(const QString &why)
{
    if (why.isEmpty())
        return tr("无应答");
    // A device's own answer is shown as it came.
    if (!isError(why))
        return why.left(300);
    const QString reason = why.mid(4);
    // The transports' texts, in the user's language.
    if (reason.startsWith(QLatin1String("No Return With "))) {
        // 15 is the length of the prefix tested above: "No Return With 3000ms" leaves "3000ms",
        // and the part before "ms" is "3000".
        const QString ms = reason.mid(15).section(QLatin1String("ms"), 0, 0);
        return tr("%1 ms 内无应答").arg(ms);
    }
    struct Known
    {
        const char *prefix;
        const char *text;
    };
    // Holds the untranslated source texts; tr() runs at the lookup, so the static table does not
    // fix the language at first use.
    static const Known known[] = {
        {"Server No Return Msg.", QT_TR_NOOP("无应答")},
        {"Send Fail", QT_TR_NOOP("发送失败")},
        {"TCP connect failed", QT_TR_NOOP("TCP连接失败")},
        {"device moved", QT_TR_NOOP("设备已离开该地址")},
        {"connection closed before the answer", QT_TR_NOOP("应答前连接已断开")},
        {"bad answer length", QT_TR_NOOP("应答长度错误")},
        {"cancelled", QT_TR_NOOP("已取消")},
    };
    for (const Known &k : known) {
        // Only the start is compared, so details after the known text do not prevent a match.
        if (reason.startsWith(QLatin1String(k.prefix)))
            return tr(k.text);
    }
    return reason.left(300);
}

void ArchiveLoadJob::report(const LoadTarget &t, const QString &text)
{
    if (m_env->cancelled())
        return;
    m_env->line(t.name + QLatin1Char(' ') + text, true);
}

// Lists each online device once, although both passes and routes() may find it missing.
void ArchiveLoadJob::notLoaded(const QString &archivedId, const QString &onlineId, const QString &why)
{
    if (m_env->cancelled() || m_notLoaded.contains(onlineId))
        return;
    m_notLoaded << onlineId;
    qDebug() << "archive load:" << archivedId << "->" << onlineId << "not loaded";
    m_env->line(onlineId + QLatin1Char(' ') + why, false);
    m_out.failed.append(onlineId + QStringLiteral(": ") + why);
}

// Only records the abort. The caller must also return false, or the run goes on.
void ArchiveLoadJob::abort(const QString &message)
{
    m_out.aborted = true;
    m_out.abortMessage = message;
}
