// What the archive load job needs of a simulated device besides the built-in queries and the
// route, volume and DSP features.
//
// Port 9992: "setGpioInfo" ("index", "gpioInfo" object) of a device without "gpio" lines (one with
// them keeps what is set: feature_maintenance.cpp). The settings it sends to port 9995 are
// the built-in queries' (SimQueries); the multicast transmit streams are feature_stream.cpp's.
// Port 9994: "setIp" for this device: the device takes the addressing (its "getIp" tells it). With
// "fixedIp" "1" and another address of the bed the device answers from that address (logged with
// "dir" "out-moved", text = the address, a blank and the answer) and then, once the answer has
// left, starts again there with everything it was set to, as with "move"; with "fixedIp" "0", or
// an address it cannot take, it answers from its own and stays.
//
// Record keys: "setIpMoves": false leaves the device's other services on the old address after
// it answered from the new one (a device whose move is not complete). "silent" and "fail" apply
// as everywhere.

#include "requestlog.h"
#include "simfeature.h"
#include "simsettings.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QUdpSocket>

namespace {

constexpr quint16 kGpioPort = 9992;
constexpr quint16 kSettingsPort = 9994;

class ArchiveLoadFeature : public SimFeature
{
public:
    explicit ArchiveLoadFeature(const SimDeviceInfo &info)
        : SimFeature(info)
    {}

    bool handle(quint16 port, const QByteArray &data, const QJsonObject &request, const Reply &reply) override
    {
        Q_UNUSED(data)
        const QString ops = text(request, "ops");
        QJsonObject answer;
        if (port == kGpioPort && ops == QLatin1String("setGpioInfo")) {
            if (!info().record.value(QLatin1String("gpio")).toArray().isEmpty())
                return false; // a device with GPIO lines keeps what is set (the maintenance feature)
            const bool ok =
                request.value(QLatin1String("gpioInfo")).isObject() && !text(request, "index").isEmpty();
            answer = result(request, ok, QStringLiteral("invalid"));
            answer.insert(QStringLiteral("index"), text(request, "index"));
        } else if (port == kSettingsPort && ops == QLatin1String("setIp")) {
            if (text(request, "devId") != info().devId)
                return false; // another device's (or a unit's): the built-in answer decides
            return setIp(request, reply);
        } else {
            return false;
        }
        if (!isSilent(request))
            reply(port, finish(answer));
        return true;
    }

private:
    bool setIp(const QJsonObject &request, const Reply &reply)
    {
        if (isSilent(request))
            return true;
        QJsonObject answer = result(request, true);
        answer.insert(QStringLiteral("devId"), info().devId);
        const QByteArray out = finish(answer);
        // A refusal changes nothing.
        if (isFailing(request)) {
            reply(kSettingsPort, out);
            return true;
        }
        info().settings->takeIp(request);
        const QHostAddress moved(text(request, "ip").section(QLatin1Char('/'), 0, 0));
        const bool fixed = text(request, "fixedIp") == QLatin1String("1");
        if (fixed && !moved.isNull() && moved != info().ip) {
            if (!m_moved || m_moved->localAddress() != moved) {
                delete m_moved;
                m_moved = new QUdpSocket(info().owner);
                if (!m_moved->bind(moved, kSettingsPort,
                                   QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
                    delete m_moved;
                    m_moved = nullptr;
                }
            }
            if (m_moved) {
                // The device now lives at the new address: the answer comes from there.
                m_moved->writeDatagram(out, currentPeerAddress(), currentPeerPort());
                info().log->write("out-moved", info().devId, kSettingsPort, currentPeerAddress(),
                                  currentPeerPort(), moved.toString().toUtf8() + ' ' + out);
                if (info().record.value(QLatin1String("setIpMoves")).toBool(true))
                    QMetaObject::invokeMethod(info().owner, "signal_moveTo", Qt::QueuedConnection,
                                              Q_ARG(QString, moved.toString()));
                return true;
            }
        }
        reply(kSettingsPort, out);
        return true;
    }

    QUdpSocket *m_moved = nullptr; // bound to the address a "setIp" moved the device to
};

} // namespace

SIM_REGISTER_FEATURE(ArchiveLoadFeature);
