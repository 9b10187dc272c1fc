#include "replydispatcher.h"

#include "core/askedreplies.h"
#include "core/coreevents.h"
#include "core/datagramjson.h"
#include "core/deviceaccount.h"
#include "core/deviceasks.h"
#include "core/deviceports.h"
#include "core/deviceregistry.h"
#include "core/logtext.h"
#include "core/mainrequestbuilders.h"
#include "core/mythread.h"
#include "core/pendingdevicereplies.h"
#include "core/changeanswerwatch.h"
#include "core/unansweredchanges.h"
#include "core/pendingsetip.h"
#include "devicewindow/core/lockwords.h"
#include "devicewindow/core/reasontomessage.h"
#include "pvo_lib/DevManager.h"
#include "pvo_lib/libhooks.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

#include <cstring>

namespace {

Q_LOGGING_CATEGORY(lcReply, "tl.reply")

const QLatin1String kOps("ops");
const QLatin1String kDevId("devId");

QString str(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

// A decimal (or otherwise not numeric) text as int: not a number reads as 0.
int num(const QJsonObject &o, const char *key)
{
    bool ok = false;
    const int n = str(o, key).toInt(&ok);
    return ok ? n : 0;
}

// The receive channel a refused route answer names; -1 when it names none (then every route
// of ours to that device may be the one refused).
int refusedChannel(const QJsonObject &o)
{
    bool ok = false;
    const int n = str(o, "dstChId").toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

bool succeeded(const QJsonObject &o)
{
    return str(o, "result") == QLatin1String("succ");
}

// The replying device's id in the reply (the object is left alone when it holds it already).
void setDevId(QJsonObject &o, const QString &devId)
{
    if (o.value(kDevId) != QJsonValue(devId))
        o.insert(kDevId, devId);
}

void forward(const QJsonObject &o)
{
    emit coreEvents()->signal_recv_message(compactJson(o));
}

// The four channel-name lists, in the order the paging chain fetches them.
struct NameList
{
    const char *getOps;
    QStringList s_dev_detail::*list;
    int s_lib_dev::*count;
    QString (*makeRequest)(const QString &);
};

const NameList kNameLists[] = {
    {"getAllChNameRx", &s_dev_detail::rxChNameList, &s_lib_dev::chNumRx, &makeGetAllChNameRxRequest},
    {"getAllChNameTx", &s_dev_detail::txChNameList, &s_lib_dev::chNumTx, &makeGetAllChNameTxRequest},
    {"getAllPhyChNameTx", &s_dev_detail::phyTxChNameList, &s_lib_dev::phyChNumTx,
     &makeGetAllPhyChNameTxRequest},
    {"getAllPhyChNameRx", &s_dev_detail::phyRxChNameList, &s_lib_dev::phyChNumRx,
     &makeGetAllPhyChNameRxRequest},
};

void sendToDevice(const s_lib_dev *dev, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    sendUdp(bytes.constData(), bytes.size(), dev->ip, static_cast<uint16_t>(dev->port));
}

// A page's first channel as the request gave it (a number, or its decimal text).
int pageStart(const QJsonObject &o)
{
    const QJsonValue v = o.value(QLatin1String("idStart"));
    if (v.isDouble())
        return int(qBound(-2147483648.0, v.toDouble(), 2147483647.0));
    return num(o, "idStart");
}

// Stores one page of a channel-name list and asks for the next page, or for the first page of
// the next list. A page that does not move forward ends the chain, so a device that keeps
// answering with the same "idNext" (or a failure without one) is not asked again at once. A
// channel renamed since the page was read keeps the name its rename gives.
void storeNamePage(int listIndex, const QJsonObject &o, const QString &devId, const s_lib_dev *dev)
{
    const NameList &names = kNameLists[listIndex];
    const QJsonArray arr = o.value(QLatin1String("arr")).toArray();
    QVector<int> channels;
    channels.reserve(arr.size());
    for (const QJsonValue &element : arr)
        channels.append(num(element.toObject(), "id"));
    const QVector<int> stale = DeviceAsks::namePageAnswered(dev->ip, listIndex, pageStart(o), channels);
    updateDevDetail(devId, [&](s_dev_detail &d) {
        QStringList &list = d.*names.list;
        for (int i = 0; i < arr.size(); ++i) {
            if (!stale.contains(channels.at(i)))
                setListEntry(list, channels.at(i), str(arr.at(i).toObject(), "name"));
        }
    });

    const int next = num(o, "idNext");
    const int count = dev->*names.count;
    if (next < count) {
        if (next > num(o, "idStart")) {
            sendToDevice(dev, names.makeRequest(QString::number(next)));
        } else {
            qCDebug(lcReply).noquote()
                << "channel names of" << devId << "stopped at" << names.getOps << "idNext" << next;
        }
        return;
    }
    if (listIndex + 1 < int(std::size(kNameLists)))
        sendToDevice(dev, kNameLists[listIndex + 1].makeRequest(QStringLiteral("0")));
    else
        emit coreEvents()->signal_update_chName(0);
}

int nameListIndex(const QString &ops)
{
    for (int i = 0; i < int(std::size(kNameLists)); ++i) {
        if (ops == QLatin1String(kNameLists[i].getOps))
            return i;
    }
    return -1;
}

// Renames of the device's own reply names back to the pages' names, with "inOrOut".
struct Rename
{
    const char *rx;
    const char *tx;
    const char *page;
};

const Rename kRenames[] = {
    {"getAllPhyVolumeDbRx", "getAllPhyVolumeDbTx", "getAllPhyLevel"},
    {"getAllPhyGainDbRx", "getAllPhyGainDbTx", "getAllPhyGain"},
    {"setPhyGainDbRx", "setPhyGainDbTx", "setPhyGain"},
    {"getAllPhyMuteRx", "getAllPhyMuteTx", "getAllPhyMute"},
    {"setPhyMuteRx", "setPhyMuteTx", "setPhyMute"},
    {"getAllVolumeDbRx", "getAllVolumeDbTx", "getAllNetLevel"},
};

const char *const kStatsRenames[][2] = {
    {"getUcastStats", "getDelayStatUcast"},
    {"getMcastStats", "getDelayStatMcast"},
    {"clrUcastStats", "clrDelayStatUcast"},
    {"clrMcastStats", "clrDelayStatMcast"},
};

// Channel renames: reply name, the record's list, and whether the reply's name changes.
struct ChannelRename
{
    const char *ops;
    QStringList s_dev_detail::*list;
    bool transmit;
    bool toPageName;
};

const ChannelRename kChannelRenames[] = {
    {"setChNameRx", &s_dev_detail::rxChNameList, false, true},
    {"setChNameTx", &s_dev_detail::txChNameList, true, true},
    {"setPhyChNameRx", &s_dev_detail::phyRxChNameList, false, false},
    {"setPhyChNameTx", &s_dev_detail::phyTxChNameList, true, false},
};

const ChannelRename *channelRename(const QString &ops)
{
    for (const ChannelRename &r : kChannelRenames) {
        if (ops == QLatin1String(r.ops))
            return &r;
    }
    return nullptr;
}

// The channel's name, read at the device's address from its page (the chain goes on from there).
void readChannelName(const ChannelRename &r, int id, const QString &devId, const s_lib_dev *dev)
{
    const int list = NamePageAccount::listOfRename(QLatin1String(r.ops));
    qCDebug(lcReply).noquote() << "reading the channel names of" << devId << "again from" << id;
    sendToDevice(dev, kNameLists[list].makeRequest(QString::number(id)));
}

// A name the device refused stays as it was; when a page read before the rename was passed over
// for it, or the answer cannot be told from an older rename's or the newest was refused after
// older ones (readBack), the channel's page is read again and the name is what that read tells.
void storeChannelName(const ChannelRename &r, const QJsonObject &o, const QString &devId,
                      const s_lib_dev *dev, bool readBack)
{
    const int id = num(o, "id");
    const int list = NamePageAccount::listOfRename(QLatin1String(r.ops));
    if (DeviceAsks::channelRenameAnswered(dev->ip, list, id, succeeded(o) && !readBack) || readBack)
        readChannelName(r, id, devId, dev);
    if (!succeeded(o))
        return;
    const QString name = str(o, "name");
    updateDevDetail(devId, [&](s_dev_detail &d) { setListEntry(d.*r.list, id, name); });
}

// Whether the reply answers our newest request of its kind to the address it came from (a
// companion board answers what was sent to it, not what was sent to its device). The value it
// gives (its own, else the newest request's) is put in the reply, so the record and every page
// take the same one.
// Answers that restart a device, move it or open a box: their own checks decide, whatever tags
// they carry.
bool isCheckedWhateverItsTags(const QString &ops)
{
    return ops == QLatin1String("reboot") || ops == QLatin1String("setIp") || ops == QLatin1String("setUcastRx") ||
           ops == QLatin1String("setMcastRx");
}

// *readBack (when given): the device's value is to be read as well, and its reading decides: the
// answer may be an older request's, or the newest was refused after older ones went out (the device
// holds whichever of them it took).
bool takeOwnAnswer(QJsonObject &o, uint32_t senderIp, bool *readBack = nullptr)
{
    NewestRequests::Placed placed;
    const std::optional<QString> given = PendingDeviceReplies::take(senderIp, o, &placed);
    if (readBack)
        *readBack = given && (placed.uncertain || (placed.afterOlder && !succeeded(o)));
    if (!given) {
        qCWarning(lcReply).noquote() << str(o, "ops") << "reply to no request of ours dropped (from"
                                     << ipToText(senderIp) << str(o, "result") << ")";
        return false;
    }
    const char *field = PendingDeviceReplies::valueField(str(o, "ops"));
    if (field && !o.contains(QLatin1String(field)))
        o.insert(QLatin1String(field), *given);
    return true;
}

// Replies that answer nothing of ours end here; they are counted and reported now and then, not
// one log line each (a flood would fill the log).
void dropUnasked(const QString &ops, uint32_t senderIp)
{
    static qint64 s_dropped = 0;
    static qint64 s_lastReportMs = -1;
    ++s_dropped;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (s_lastReportMs >= 0 && now - s_lastReportMs < 10000)
        return;
    s_lastReportMs = now;
    qCInfo(lcReply).noquote() << s_dropped << "replies to no request of ours dropped (the last:" << ops << "from"
                              << ipToText(senderIp) << ")";
    s_dropped = 0;
}

// The device's own name, read at its address, decides: after a rename answer that could not be
// placed, or the newest rename refused.
void readDeviceName(const s_lib_dev *dev, const QString &devId)
{
    qCDebug(lcReply).noquote() << "reading the name of" << devId << "back";
    const QByteArray bytes = makeNameReadRequest(devId).toUtf8();
    sendUdp(bytes.constData(), bytes.size(), dev->ip, DevicePorts::kDevice);
}

// Reads that a change sent after them may have made stale are read again once the change is
// answered; such an answer goes no further.
bool believeReadAnswer(const QString &ops, const QByteArray &answer, uint32_t senderIp)
{
    QList<ReadsBeforeChanges::Read> again;
    const bool believed = DeviceAsks::believeAnswer(senderIp, ops, answer, again);
    if (!believed)
        qCDebug(lcReply).noquote() << ops << "from" << ipToText(senderIp) << "left before a change of ours: not shown";
    for (const ReadsBeforeChanges::Read &read : again)
        sendUdp(read.text.constData(), read.text.size(), read.ip, read.port);
    return believed;
}

void handleVersion(const QJsonObject &o, const QString &devId)
{
    QString oemCode = str(o, "oemCode").trimmed();
    if (oemCode.isEmpty())
        oemCode = QStringLiteral("000000");
    const QStringList parts = str(o, "version").remove(QLatin1Char('\n')).trimmed().split(QLatin1Char('-'));
    const QString version = parts.value(0);
    const QString subVersion = parts.value(1);
    const QString rates = str(o, "sampleRateArr");
    QStringList sampleRateArr;
    if (rates.contains(QLatin1Char(','))) {
        sampleRateArr = rates.split(QLatin1Char(','));
    } else {
        const s_dev_detail current = getDevDetail(devId, "MyThread::handleUdpUnicast", __LINE__);
        if (!current.devId.isEmpty())
            sampleRateArr << QString::number(current.sampleRate);
    }
    const QStringList packetTimeDivArr = str(o, "packetTimeDivArr").split(QLatin1Char(','));
    const int ptpPriority = num(o, "ptpPriority");
    const int ptpDomain = num(o, "ptpDomain");
    const int ptpDscp = num(o, "ptpDscp");
    updateDevDetail(devId, [&](s_dev_detail &d) {
        d.oemCode = oemCode;
        d.version = version;
        d.subVersion = subVersion;
        d.ptpPriority = ptpPriority;
        d.ptpDomain = ptpDomain;
        d.ptpDscp = ptpDscp;
        d.sampleRateArr = sampleRateArr;
        d.packetTimeDivArr = packetTimeDivArr;
    });
}

} // namespace

void ReplyDispatcher::resendLostNamePages(int64_t nowMs)
{
    for (const NamePageAccount::Read &read : DeviceAsks::namePagesDue(nowMs)) {
        // Asked of the device at that address: again only while its requests go there (another
        // host may announce its id, from there or elsewhere).
        const QString holder = DeviceAccounts::holderOf(read.ip);
        if (!holder.isEmpty() && DeviceAccounts::sendAddress(holder) != read.ip) {
            qCDebug(lcReply).noquote() << "not asking again for" << read.text << "of" << ipToText(read.ip)
                                       << ": its address is in question";
            continue;
        }
        qCDebug(lcReply).noquote() << "asking again for" << read.text << "of" << ipToText(read.ip);
        sendUdp(read.text.constData(), read.text.size(), read.ip, read.port);
    }
}

void ReplyDispatcher::handleUdpUnicast(const char *data, int length, uint32_t senderIp, uint16_t senderPort)
{
    Q_UNUSED(senderPort)
    const QByteArray text = datagramText(data, length);
    QJsonObject o = jsonObjectOrReport(text, __FILE__, "MyThread::handleUdpUnicast", __LINE__);
    QString ops = str(o, "ops");

    // "setIp" may come from the device's new address: it names its device itself.
    QString devId;
    const s_lib_dev *dev = nullptr;
    bool ownAddress = false;
    if (ops != QLatin1String("setIp")) {
        // An address a device announces itself from is that device's; only another address can
        // be a companion board answering for its device.
        dev = userCallLib_getDevByIp(senderIp);
        ownAddress = dev != nullptr;
        if (!dev) {
            const QString companionOf = g_deviceRegistry->devIdOfCompanion(senderIp);
            if (!companionOf.isEmpty())
                dev = userCallLib_getDevById(companionOf.toUtf8().constData());
        }
        if (!dev)
            return;
        devId = QString::fromUtf8(dev->devId, int(strnlen(dev->devId, sizeof dev->devId)));
        const DeviceAccounts::State state = DeviceAccounts::state(devId);
        if (ownAddress &&
            (state == DeviceAccounts::State::Questioned || state == DeviceAccounts::State::Unclear)) {
            // Its device is heard at another address too: this may be another device answering
            // there. Nothing was sent to it meanwhile.
            dropUnasked(ops, senderIp);
            return;
        }
        // A reply is its sender's: a "devId" it carries never hands it to another device.
        setDevId(o, devId);
    }

    // Only an answer one of our datagrams asked for goes on; "setIp" answers from the device's new
    // address and has its own check below.
    if (ops != QLatin1String("setIp") && !AskedReplies::take(senderIp, ops, str(o, "uiTag"))) {
        dropUnasked(ops, senderIp);
        return;
    }
    // The host at its address talks to us as the device: another host naming it later is not it.
    if (ownAddress)
        DeviceAccounts::answered(devId, senderIp);
    // A change told as not answered and answered after all: its page hears of it once the answer
    // itself has gone on.
    struct LateAnswer
    {
        UnansweredChanges::Change change;
        bool late = false;
        bool succ = false;
        ~LateAnswer()
        {
            if (late)
                ChangeAnswerWatch::answeredLate(change.devId, change.ops, change.page, succ);
        }
    } lateAnswer;
    lateAnswer.late = UnansweredChanges::answered(senderIp, ops, str(o, "uiTag"), &lateAnswer.change);
    lateAnswer.succ = succeeded(o);

    // The library's own route polls: it has stored them already and no window asks for them.
    // They come several times a second per device, and a window thread that fell behind would
    // take every one of them.
    if (userCallLib_isRouteTableReply(ops))
        return;
    // A read answered with no id may tell the value from before a change of ours sent after it.
    if (ReadsBeforeChanges::isTold(ops) && !believeReadAnswer(ops, text, senderIp))
        return;

    if (ops.isEmpty()) {
        // The serial bridge answers in plain text.
        // A cut JSON text may hold a password: only plain text reaches the log.
        if (text.trimmed().startsWith('{'))
            qCDebug(lcReply).noquote() << "udp to uart return " << text.size() << "bytes of broken JSON";
        else
            qCDebug(lcReply).noquote() << "udp to uart return " << QString::fromUtf8(text);
        o.insert(kOps, QStringLiteral("sendUdpToUart"));
        o.insert(kDevId, devId);
        o.insert(QStringLiteral("back"), QString::fromUtf8(text));
        forward(o);
        return;
    }

    const QString uiTag = str(o, "uiTag");
    // The two DSP tags are one: a device may answer the DSP window's requests with either.
    if (uiTag == QLatin1String("dspUiTag") || uiTag == QLatin1String("superMatrixUiTag")) {
        if (const ChannelRename *r = channelRename(ops)) {
            // The DSP window's own renames only: a stray changes no name anywhere.
            bool readBack = false;
            if (!takeOwnAnswer(o, senderIp, &readBack)) {
                if (PendingDeviceReplies::channelNameReadWanted(senderIp, o))
                    readChannelName(*r, num(o, "id"), devId, dev);
                return;
            }
            storeChannelName(*r, o, devId, dev, readBack);
            emit coreEvents()->signal_refreshDevAndChName(compactJson(o));
        } else if (ops == QLatin1String("getLock")) {
            // Our own reading only, and none older than a lock change of ours.
            if (!takeOwnAnswer(o, senderIp))
                return;
            const int code = LockWords::readDspWord(str(o, "val"), LockWords::DspSource::GetLockReply, 0);
            updateDevDetail(devId, [code](s_dev_detail &d) { d.dspLock = code; });
        }
    }
    // A tag never takes a reply past the checks of what acts on a device or closes its windows.
    if (isDspPageReply(o) && !isCheckedWhateverItsTags(ops)) {
        forward(o);
        return;
    }

    if (ops == QLatin1String("getLock")) {
        if (!takeOwnAnswer(o, senderIp))
            return;
        const LockWords::DevCodes codes = LockWords::readDevWord(str(o, "val"));
        updateDevDetail(devId, [&codes](s_dev_detail &d) {
            d.routeLock = codes.routeLock;
            d.devLock = codes.devLock;
        });
        // The device's windows show the veil the device holds now.
        setDevId(o, devId);
        forward(o);
        return;
    }
    if (ops == QLatin1String("setLock")) {
        forward(o);
        return;
    }
    // These answers change what the program believes of the device (its name, whether it has a
    // password, channel names, sample width): only one to a request of ours counts.
    bool readBack = false;
    if (PendingDeviceReplies::isWaitedFor(ops) && !takeOwnAnswer(o, senderIp, &readBack)) {
        if (ops == QLatin1String("setDevName") && PendingDeviceReplies::nameReadWanted(senderIp))
            readDeviceName(dev, devId);
        const ChannelRename *r = channelRename(ops);
        if (r && PendingDeviceReplies::channelNameReadWanted(senderIp, o))
            readChannelName(*r, num(o, "id"), devId, dev);
        return;
    }
    if (ops == QLatin1String("iAmTambrel")) {
        // Only the device's answer to our read of its name: an announcement sent here answers
        // nothing.
        const std::optional<QString> name = PendingDeviceReplies::takeNameReading(senderIp, o);
        if (!name)
            return;
        updateDevDetail(devId, [&name](s_dev_detail &d) { d.name = *name; });
        o.insert(QStringLiteral("name"), *name);
        setDevId(o, devId);
        const QString msg = compactJson(o);
        emit coreEvents()->signal_recv_message(msg);
        emit coreEvents()->signal_refreshDevAndChName(msg);
        return;
    }
    if (ops == QLatin1String("setPassword")) {
        const bool has = !succeeded(o) || !str(o, "new").isEmpty();
        updateDevDetail(devId, [has](s_dev_detail &d) { d.hasPassword = has; });
        forward(o);
        return;
    }
    const int nameList = nameListIndex(ops);
    if (nameList >= 0) {
        storeNamePage(nameList, o, devId, dev);
        return;
    }
    if (ops == QLatin1String("setDevName")) {
        qCDebug(lcReply) << "setDevName";
        if (succeeded(o)) {
            const QString name = str(o, "name");
            updateDevDetail(devId, [&name](s_dev_detail &d) { d.name = name; });
        }
        if (!succeeded(o) || readBack) {
            // Our newest rename was refused, or its answer may be an older one's; older ones may
            // have been taken meanwhile, and the record would keep a name the device no longer
            // holds: read it back.
            PendingDeviceReplies::readNameAfterRefusal(senderIp);
            readDeviceName(dev, devId);
        }
        setDevId(o, devId);
        const QString msg = compactJson(o);
        emit coreEvents()->signal_recv_message(msg);
        emit coreEvents()->signal_refreshDevAndChName(msg);
        return;
    }
    if (const ChannelRename *r = channelRename(ops)) {
        storeChannelName(*r, o, devId, dev, readBack);
        if (r->toPageName)
            o.insert(kOps, QStringLiteral("setChName"));
        setDevId(o, devId);
        o.insert(QStringLiteral("inOrOut"), r->transmit ? QStringLiteral("1") : QStringLiteral("0"));
        o.insert(QStringLiteral("ch"), str(o, "id"));
        const QString msg = compactJson(o);
        emit coreEvents()->signal_recv_message(msg);
        emit coreEvents()->signal_refreshDevAndChName(msg);
        return;
    }
    for (const Rename &r : kRenames) {
        const bool rx = ops == QLatin1String(r.rx);
        if (rx || ops == QLatin1String(r.tx)) {
            o.insert(kOps, QLatin1String(r.page));
            setDevId(o, devId);
            o.insert(QStringLiteral("inOrOut"), rx ? QStringLiteral("0") : QStringLiteral("1"));
            forward(o);
            return;
        }
    }
    for (const auto &r : kStatsRenames) {
        if (ops == QLatin1String(r[0])) {
            o.insert(kOps, QLatin1String(r[1]));
            setDevId(o, devId);
            forward(o);
            return;
        }
    }
    if (ops == QLatin1String("setSampleByteNum")) {
        if (succeeded(o)) {
            const int n = num(o, "sampleByteNum");
            updateDevDetail(devId, [n](s_dev_detail &d) { d.sampleByteNum = n; });
        }
    } else if (ops == QLatin1String("clrMcastTx")) {
        if (succeeded(o)) {
            bool ok = false;
            const uint32_t group = str(o, "dstIp").toUInt(&ok);
            // One record per group: another device's stream of the same group stays.
            s_lib_mcast *stream = ok ? userCallLib_getMcastByIp(group) : nullptr;
            if (stream && stream->sdp.srcIp == dev->ip)
                stream->ttl = 0;
        }
    } else if (ops == QLatin1String("setIp")) {
        // Any sender can name any device: only the answer to a "setIp" of ours is believed.
        const QString named = str(o, "devId");
        if (!PendingSetIp::take(named, succeeded(o))) {
            qCWarning(lcReply) << "setIp reply dropped: no setIp of ours pending for" << named << "(from"
                               << ipToText(senderIp) << ")";
            return;
        }
        // The device comes back with its new address; only a change it accepted drops it. One it
        // refused leaves it where it is: no address is waited for.
        if (succeeded(o)) {
            // It may fall silent and come back elsewhere, or take its new address at once.
            DeviceAccounts::readdressed(named);
            userCallLib_dropDev(named.toUtf8().constData());
        } else {
            DeviceAccounts::moveRefused(named);
        }
        qCDebug(lcReply).noquote() << "mainWindow" << logSafeText(o);
        forward(o);
        return;
    } else if (ops == QLatin1String("setUcastRx") || ops == QLatin1String("setMcastRx")) {
        // A route answer shows a box or changes a page only for a route of ours.
        if (!PendingDeviceReplies::takeRouteAnswer(senderIp, ops)) {
            qCWarning(lcReply).noquote() << ops << "reply to no request of ours dropped (from"
                                         << ipToText(senderIp) << str(o, "result") << ")";
            return;
        }
        if (!succeeded(o))
            emit coreEvents()->signal_routeRefused(devId, refusedChannel(o));
        if (succeeded(o)) {
            forward(o); // with its own "devId" (the sender's when it had none)
        } else if (str(o, "reason") == QLatin1String("LOCK_UCAST_MCAST")) {
            emit coreEvents()->signal_showTips(QCoreApplication::translate("MyThread", "设备已加锁"));
            emit coreEvents()->signal_refresh_route();
        } else {
            emit coreEvents()->signal_showTips(routeRefusedMessage(str(o, "reason")));
        }
        return;
    } else if (ops == QLatin1String("clrRxCh")) {
        if (!succeeded(o))
            emit coreEvents()->signal_routeRefused(devId, refusedChannel(o));
    } else if (ops == QLatin1String("getVersion")) {
        handleVersion(o, devId);
    } else if (ops == QLatin1String("getDebugInfo")) {
        const QString model = str(o, "model").trimmed();
        const QString temperature = str(o, "temp");
        updateDevDetail(devId, [&](s_dev_detail &d) {
            d.model = model;
            d.temperature = temperature;
        });
    } else if (ops == QLatin1String("getOemData")) {
        if (str(o, "name").trimmed() == QLatin1String("customOemType")) {
            const QString value = str(o, "val").trimmed();
            updateDevDetail(devId, [&value](s_dev_detail &d) { d.customOemType = value; });
        }
        forward(o);
        return;
    } else if (ops == QLatin1String("getIp")) {
        const int fixed = num(o, "fixedIp");
        const s_fixed_ip settings{str(o, "ip"), str(o, "gw"), str(o, "dns")};
        updateDevDetail(devId, [&](s_dev_detail &d) {
            d.isFixedIp = fixed;
            if (fixed == 1)
                d.fixedIp = settings;
        });
    } else if (ops == QLatin1String("reboot")) {
        if (succeeded(o)) {
            // It comes back where it is: another host naming it meanwhile is not it.
            DeviceAccounts::restarting(devId);
            g_holdOffMap.insert(devId, 100);
        }
    } else if (ops == QLatin1String("getGpioInfo") || ops == QLatin1String("setGpioInfo") ||
               ops == QLatin1String("testGpio")) {
        forward(o); // "devId" was added above when missing
        return;
    } else if (ops == QLatin1String("getCustomStr")) {
        const QStringList strings = str(o, "str").split(QLatin1Char(';'));
        updateDevDetail(devId, [&strings](s_dev_detail &d) { d.customStrList = strings; });
        return;
    }
    setDevId(o, devId);
    forward(o);
}
