/*
 * Turns a page's JSON request into the datagram its device expects, and sends it. build() looks up
 * the device named by "devId", then walks one chain of comparisons on "ops" that picks the payload
 * and, where the device's control port is not the right one, the port. dispatch() runs build() and
 * takes one of two routes: a datagram with a target goes through DeviceSend, while a "setIp" is
 * broadcast with sendUdp once its device is registered as awaited. The small helpers read request
 * values as text, so numbers and flags have to arrive as JSON strings.
 */
#include "requestdispatcher.h"

#include "core/deviceaccount.h"
#include "core/deviceaddress.h"
#include "core/deviceports.h"
#include "core/deviceregistry.h"
#include "core/devrequests.h"
#include "core/logtext.h"
#include "core/mainrequestbuilders.h"
#include "core/pendingsetip.h"
#include "ipaddr.h"
#include "pvo_lib/libhooks.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcRequest, "tl.request")

constexpr uint16_t kSettingsPort = DevicePorts::kSettings;
constexpr uint16_t kInfoPort = DevicePorts::kInfo;
constexpr uint16_t kConfigPort = DevicePorts::kConfig;
constexpr uint16_t kUartPort = DevicePorts::kUart;

// A request value as text: a number, boolean, null or missing key counts as empty text.
QString text(const QJsonObject &o, const char *key)
{
    // toString() does not convert: "ch": "5" gives "5", but "ch": 5 gives empty text, which
    // integer() then reads as 0.
    return o.value(QLatin1String(key)).toString();
}

// A decimal text as int; anything else reads as 0.
int integer(const QJsonObject &o, const char *key)
{
    bool ok = false;
    const int n = text(o, key).toInt(&ok);
    return ok ? n : 0;
}

// True for the transmit side. A missing "inOrOut", or one given as a JSON number, reads as 0 and
// so selects the receive side.
bool transmit(const QJsonObject &o)
{
    return integer(o, "inOrOut") != 0;
}

// {"ops": name, key: value of the request, ...} with the listed keys copied as text.
QString rebuilt(const QString &ops, const QJsonObject &request, std::initializer_list<const char *> keys)
{
    QJsonObject o;
    o.insert(QStringLiteral("ops"), ops);
    // Keys that are not listed stay behind, "devId" among them; a listed key the request lacks is
    // still sent, with empty text. For example {"ops":"setDelayUs","devId":"A","us":"250"} leaves
    // as {"ops":"setDelayUs","us":"250"}.
    for (const char *key : keys)
        o.insert(QLatin1String(key), text(request, key));
    return compactJson(o);
}

// Chooses between two device operation names by the request's direction; the result replaces the
// page's own "ops" when handed to rebuilt().
QString byDirection(const QJsonObject &o, const char *tx, const char *rx)
{
    return QLatin1String(transmit(o) ? tx : rx);
}

} // namespace

// Expects a freshly constructed out: a setIpFor left over from an earlier call would keep the
// target from being filled in at the end. After a false result out is not meant to be used, since
// the "setIp" branch writes to it before the address check.
bool RequestDispatcher::build(const QString &str, DeviceDatagram *out)
{
    // Text that is not a JSON object gives an empty object here. Its "ops" is then empty and
    // matches no branch below, so the result is false whatever the lookup returns.
    const QJsonObject o = QJsonDocument::fromJson(str.toUtf8()).object();
    const QString ops = text(o, "ops");
    const s_dev_detail device = getDevDetail(text(o, "devId"), "MainWindow::recvChangeData", 1815);
    // A "setIp" may name a device without a record, because it is broadcast and needs neither the
    // record's port nor a current address.
    if (ops != QLatin1String("setIp") && device.devId.isEmpty())
        return false;

    const uint16_t controlPort = static_cast<uint16_t>(device.port);
    // The control port is the default; a branch sets port only when its request belongs on another
    // one.
    uint16_t port = controlPort;
    // Where the device is heard now, looked up as the request leaves.
    uint32_t ip = device.devId.isEmpty() ? 0 : DeviceAddress::current(device.devId);
    QString datagram;

    if (ops == QLatin1String("setDevName")) {
        datagram = rebuilt(ops, o, {"name"});
    } else if (ops == QLatin1String("setChName")) {
        // The channel goes to the builders as a number and the name as text, unlike the requests
        // copied by rebuilt().
        const int ch = integer(o, "ch");
        const QString name = text(o, "name");
        datagram = transmit(o) ? makeSetChNameTxRequest(ch, name) : makeSetChNameRxRequest(ch, name);
    } else if (ops == QLatin1String("setSampleRate") || ops == QLatin1String("setPacketTimeDiv") ||
               ops == QLatin1String("setPtpPriority") || ops == QLatin1String("setPtpDomain") ||
               ops == QLatin1String("setPtpDscp")) {
        datagram = rebuilt(ops, o, {"val"});
        port = kSettingsPort;
    } else if (ops == QLatin1String("setDelayUs")) {
        datagram = rebuilt(ops, o, {"us"});
    } else if (ops == QLatin1String("setDscp")) {
        datagram = rebuilt(ops, o, {"dscp"});
    } else if (ops == QLatin1String("setSampleByteNum") || ops == QLatin1String("setUcastRx")) {
        // Forwarded exactly as the page wrote it, "devId" included, so values that are not strings
        // survive here where rebuilt() would empty them.
        datagram = str;
    } else if (ops == QLatin1String("setIp")) {
        datagram = msgSetIp(text(o, "devId"), text(o, "isFixedIp"), text(o, "ip"), text(o, "gateway"),
                            text(o, "dns"));
        // Broadcast replaces the address looked up above, so the check for 0 further down does not
        // stop a "setIp" whose device has no current address.
        ip = ipStringToU32("255.255.255.255");
        port = kSettingsPort;
        out->setIpFor = text(o, "devId");
        if (text(o, "isFixedIp") == QLatin1String("1"))
            out->setIpTo = ipStringToU32(text(o, "ip").section(QLatin1Char('/'), 0, 0).toLatin1().constData());
        qCDebug(lcRequest).noquote() << "mainWindow send" << logSafeText(datagram);
    } else if (ops == QLatin1String("getAllPhyLevel")) {
        datagram = rebuilt(byDirection(o, "getAllPhyVolumeDbTx", "getAllPhyVolumeDbRx"), o, {"idStart"});
    } else if (ops == QLatin1String("getAllPhyGain")) {
        datagram = rebuilt(byDirection(o, "getAllPhyGainDbTx", "getAllPhyGainDbRx"), o, {"idStart"});
    } else if (ops == QLatin1String("setPhyGain")) {
        datagram = transmit(o) ? makeSetPhyGainDbTxRequest(text(o, "id"), text(o, "val"))
                               : makeSetPhyGainDbRxRequest(text(o, "id"), text(o, "val"));
    } else if (ops == QLatin1String("getAllPhyMute")) {
        datagram = rebuilt(byDirection(o, "getAllPhyMuteTx", "getAllPhyMuteRx"), o, {"idStart"});
    } else if (ops == QLatin1String("setPhyMute")) {
        datagram = transmit(o) ? makeSetPhyMuteTxRequest(text(o, "id"), text(o, "val"))
                               : makeSetPhyMuteRxRequest(text(o, "id"), text(o, "val"));
    } else if (ops == QLatin1String("getAllNetLevel")) {
        datagram = rebuilt(byDirection(o, "getAllVolumeDbTx", "getAllVolumeDbRx"), o, {"idStart"});
    } else if (ops == QLatin1String("getDelayStatUcast")) {
        // The four delay statistics requests are renamed for the device, here from
        // "getDelayStatUcast" to "getUcastStats", and carry only "sdpId".
        datagram = rebuilt(QStringLiteral("getUcastStats"), o, {"sdpId"});
    } else if (ops == QLatin1String("getDelayStatMcast")) {
        datagram = rebuilt(QStringLiteral("getMcastStats"), o, {"sdpId"});
    } else if (ops == QLatin1String("clrDelayStatUcast")) {
        datagram = rebuilt(QStringLiteral("clrUcastStats"), o, {"sdpId"});
    } else if (ops == QLatin1String("clrDelayStatMcast")) {
        datagram = rebuilt(QStringLiteral("clrMcastStats"), o, {"sdpId"});
    } else if (ops == QLatin1String("setMcastTx")) {
        // "sdp" and "srcChIdArr" are read as an object and an array, since text() would turn both
        // into empty text. If missing they are passed on empty.
        datagram = msgSetMcastTx(text(o, "name"), o.value(QLatin1String("sdp")).toObject(),
                                 o.value(QLatin1String("srcChIdArr")).toArray());
    } else if (ops == QLatin1String("clrMcastTx")) {
        datagram = makeClrMcastTxRequest(text(o, "name"), text(o, "dstIp"));
    } else if (ops == QLatin1String("clrRxCh")) {
        QJsonObject r;
        r.insert(QStringLiteral("ops"), ops);
        // Reading the id as a number and writing it back normalizes it: "07" is sent as "7".
        r.insert(QStringLiteral("dstChId"), QString::number(integer(o, "dstChId")));
        datagram = compactJson(r);
    } else if (ops == QLatin1String("getIp")) {
        datagram = msgGetIp();
        port = kSettingsPort;
    } else if (ops == QLatin1String("getDebugInfo")) {
        datagram = makeGetDebugInfoRequest();
        port = kSettingsPort;
    } else if (ops == QLatin1String("getInfo")) {
        datagram = msgGetInfo();
        port = kInfoPort;
    } else if (ops == QLatin1String("setGain")) {
        datagram = msgSetGain(text(o, "id"), text(o, "val"));
        port = kInfoPort;
    } else if (ops == QLatin1String("setPower")) {
        datagram = msgSetPower(text(o, "id"), text(o, "val"));
        port = kInfoPort;
    } else if (ops == QLatin1String("getVersion")) {
        datagram = msgGetVersion();
        port = kSettingsPort;
    } else if (ops == QLatin1String("reboot")) {
        datagram = makeRebootRequest();
        port = kSettingsPort;
    } else if (ops == QLatin1String("sendUdpToUart")) {
        // The command text is the whole payload, with no JSON around it.
        datagram = text(o, "cmd");
        port = kUartPort;
    } else if (ops == QLatin1String("getCfg")) {
        datagram = makeGetCfgRequest();
        port = kConfigPort;
    } else if (ops == QLatin1String("setCfg")) {
        datagram = makeSetCfgRequest(text(o, "cfg"));
        port = kConfigPort;
    } else if (ops == QLatin1String("getGpioInfo")) {
        datagram = makeGetGpioInfoRequest(text(o, "index"));
        port = kInfoPort;
    } else if (ops == QLatin1String("setGpioInfo")) {
        // "gpioInfo" is a nested object and is handed over whole, while "index" is read as text.
        datagram = makeSetGpioInfoRequest(o.value(QLatin1String("gpioInfo")).toObject(), text(o, "index"));
        port = kInfoPort;
    } else if (ops == QLatin1String("testGpio")) {
        datagram = makeTestGpioRequest(text(o, "isHigh"));
        port = kInfoPort;
    } else {
        // Reached before anything has been written to out, so an unknown request name leaves it
        // unchanged.
        return false;
    }

    if (ip == 0) {
        // Another device announces from its address, or it is heard at two: nothing goes until
        // it is clear where it is (the page that asked says so).
        qCInfo(lcRequest).noquote() << ops << "for" << device.devId << "not sent: the device has no address now";
        return false;
    }
    out->data = datagram.toUtf8();
    // Leaving the target empty marks a broadcast: dispatch() tests it to choose between sendUdp
    // and DeviceSend. The ip filled in below is what the broadcast uses; a device's request has
    // its address looked up again when it leaves.
    if (out->setIpFor.isEmpty())
        out->target = DeviceTarget{device.devId, DeviceBoard::Own};
    out->ip = ip;
    out->port = port;
    return true;
}

// The page matters only on the DeviceSend route; a "setIp" broadcast does not use it.
void RequestDispatcher::dispatch(const QString &text, QObject *page)
{
    // A new datagram for each request, as build() requires.
    DeviceDatagram d;
    if (!build(text, &d))
        return;
    // Before sending: the reply may arrive before sendUdp returns.
    if (!d.setIpFor.isEmpty()) {
        PendingSetIp::expect(d.setIpFor);
        // Heard at the address it was given, the device has moved there: no wait for its old one
        // to fall silent.
        if (d.setIpTo != 0)
            DeviceAccounts::expectMove(d.setIpFor, d.setIpTo);
    }
    // A device's request is addressed again as it leaves, and waits as the device's.
    if (d.target.isEmpty())
        sendUdp(d.data.constData(), d.data.size(), d.ip, d.port);
    else
        DeviceSend::send(d.target, d.port, d.data, page);
}
