#include "simannouncer.h"

#include "requestlog.h"
#include "simroutes.h"
#include "simsettings.h"

#include <QJsonDocument>
#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>

const QHostAddress SimAnnouncer::kDeviceGroup(QStringLiteral("239.0.0.188"));
const QHostAddress SimAnnouncer::kSapGroup(QStringLiteral("239.255.255.255"));

namespace {

QString hex2(quint32 n)
{
    return QStringLiteral("%1").arg(n & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

QString str(const QJsonObject &o, const char *key, const QString &fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toInt()) : fallback;
}

} // namespace

SimAnnouncer::SimAnnouncer(const QJsonObject &record, const QString &devId, const QHostAddress &ip,
                           const SimRoutes *routes, const SimSettings *settings, RequestLog *log,
                           QObject *parent)
    : QObject(parent)
    , m_record(record)
    , m_devId(devId)
    , m_logName(devId)
    , m_ip(ip)
    , m_routes(routes)
    , m_settings(settings)
    , m_log(log)
{}

bool SimAnnouncer::start(QString *error)
{
    m_socket = new QUdpSocket(this);
    if (!m_socket->bind(m_ip, 0)) {
        *error = QStringLiteral("%1: cannot bind %2 for announcements: %3")
                     .arg(m_devId, m_ip.toString(), m_socket->errorString());
        return false;
    }
    // Out of the interface that holds the device's address, and not looped back to this host.
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            if (entry.ip() == m_ip)
                m_socket->setMulticastInterface(iface);
        }
    }
    m_socket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 0);
    m_socket->setSocketOption(QAbstractSocket::MulticastTtlOption, 1);

    every("announceMs", 2000, [this] { announce(); });
    every("ptpMs", 2000, [this] { sendPtpEvents(); });
    every("updateRouteMs", 0, [this] {
        sendEvent({{QStringLiteral("ops"), QStringLiteral("updateRoute")}});
    });
    every("updateActiveMs", 0, [this] {
        sendEvent({{QStringLiteral("ops"), QStringLiteral("updateActive")}});
    });
    every("sapMs", 3000, [this] { sendSap(); });
    every("blinkMs", 0, [this] { sendEvent({{QStringLiteral("ops"), QStringLiteral("devReqGuiBlink")}}); });
    return true;
}

void SimAnnouncer::every(const char *key, int defaultMs, const std::function<void()> &action)
{
    // Nothing unasked unless the record asks: tests that count datagrams stay exact.
    const bool on = m_record.value(QLatin1String("announce")).toBool();
    const int ms = m_record.value(QLatin1String(key)).toInt(on ? defaultMs : 0);
    if (ms <= 0)
        return;
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, action);
    timer->start(ms);
    // The first one at once, so that a test need not wait a whole period.
    QTimer::singleShot(0, this, action);
}

void SimAnnouncer::send(const QByteArray &data, const QHostAddress &group, quint16 port)
{
    if (!m_socket)
        return;
    m_socket->writeDatagram(m_record.value(QLatin1String("trailingNul")).toBool() ? data + '\0' : data, group,
                            port);
    m_log->write("out", m_logName, m_socket->localPort(), group, port, data);
}

void SimAnnouncer::announce()
{
    const quint32 last = m_ip.toIPv4Address();
    // "announceAsStarted": the name and width it was started with, whatever it was set to since
    // (a firmware that announces them only after a restart).
    if (m_record.value(QLatin1String("announceAsStarted")).toBool() && m_startedName.isNull()) {
        m_startedName = m_settings->text("name");
        m_startedWidth = m_settings->text("sampleByteNum");
    }
    const bool asStarted = !m_startedName.isNull();
    const QJsonObject o{
        {QStringLiteral("ops"), QStringLiteral("iAmTambrel")},
        {QStringLiteral("devId"), m_devId},
        {QStringLiteral("name"), asStarted ? m_startedName : m_settings->text("name")},
        {QStringLiteral("ip"), m_ip.toString()},
        {QStringLiteral("port"), str(m_record, "port", QStringLiteral("9991"))},
        {QStringLiteral("chNumRx"), QString::number(m_routes->count(QStringLiteral("chNumRx")))},
        {QStringLiteral("chNumTx"), QString::number(m_routes->count(QStringLiteral("chNumTx")))},
        {QStringLiteral("ucastNumRx"), QString::number(m_routes->count(QStringLiteral("ucastNumRx")))},
        {QStringLiteral("ucastNumTx"), QString::number(m_routes->count(QStringLiteral("ucastNumTx")))},
        {QStringLiteral("mcastNumRx"), QString::number(m_routes->count(QStringLiteral("mcastNumRx")))},
        {QStringLiteral("mcastNumTx"), QString::number(m_routes->count(QStringLiteral("mcastNumTx")))},
        {QStringLiteral("sampleRate"), m_settings->text("sampleRate")},
        {QStringLiteral("sampleByteNum"), asStarted ? m_startedWidth : m_settings->text("sampleByteNum")},
        {QStringLiteral("pFrameNum"), QString::number(m_settings->framesPerPacket())},
        {QStringLiteral("dscp"), m_settings->text("dscp")},
        {QStringLiteral("delayUs"), m_settings->text("us")},
        {QStringLiteral("myClkId"),
         str(m_record, "myClkId",
             QStringLiteral("00-1D-C1-FF-FE-%1-%2-%3").arg(hex2(last >> 16), hex2(last >> 8), hex2(last)))},
        {QStringLiteral("gmClkId"), str(m_record, "gmClkId", QStringLiteral("00-1D-C1-FF-FE-00-00-01"))},
        {QStringLiteral("model"), str(m_record, "model", QStringLiteral("kvr1616"))},
        {QStringLiteral("phyChNumRx"), str(m_record, "phyChNumRx", QStringLiteral("2"))},
        {QStringLiteral("phyChNumTx"), str(m_record, "phyChNumTx", QStringLiteral("2"))}};
    send(QJsonDocument(o).toJson(QJsonDocument::Compact), kDeviceGroup, kDevicePort);
}

void SimAnnouncer::sendEvent(const QJsonObject &event)
{
    QJsonObject o = event;
    o.insert(QStringLiteral("devId"), m_devId);
    send(QJsonDocument(o).toJson(QJsonDocument::Compact), kDeviceGroup, kDevicePort);
}

void SimAnnouncer::sendPtpEvents()
{
    // A slave that settles: the offset state climbs to 3, the frequency correction shrinks.
    ++m_ptpCount;
    sendEvent({{QStringLiteral("event"), QStringLiteral("masterOffset")},
               {QStringLiteral("state"), QString::number(std::min(m_ptpCount, 3))},
               {QStringLiteral("offset"), QString::number(1000 / m_ptpCount)}});
    sendEvent({{QStringLiteral("event"), QStringLiteral("adjustFreq")},
               {QStringLiteral("ppm"), QString::number(-24 / m_ptpCount)}});
}

QByteArray SimAnnouncer::sapPacket(int index) const
{
    const SimRoutes::McastTx s = m_routes->mcastTx().at(index);
    const QByteArray src = m_ip.toString().toLatin1();
    const QByteArray group = s.group.toString().toLatin1();
    const QByteArray gm = str(m_record, "gmClkId", QStringLiteral("00-1D-C1-FF-FE-00-00-01")).toLatin1();
    const QByteArray rate = m_settings->text("sampleRate").toLatin1();
    const int frames = m_settings->framesPerPacket();
    const double rateHz = rate.toDouble();
    const QByteArray ptime =
        rateHz > 0 ? QByteArray::number(frames * 1000.0 / rateHz, 'g', 6) : QByteArrayLiteral("0");
    QByteArray sdp;
    sdp += "v=0\r\n";
    sdp += "o=- " + QByteArray::number(index + 1) + " 0 IN IP4 " + src + "\r\n";
    sdp += "s=" + s.name.toUtf8() + "\r\n";
    sdp += "c=IN IP4 " + group + "/32\r\n";
    sdp += "t=0 0\r\n";
    sdp += "a=keywds:Tambrel\r\n";
    sdp += "m=audio " + QByteArray::number(s.port) + " RTP/AVP 98\r\n";
    sdp += "i=Channels 1-" + QByteArray::number(s.channels) + "\r\n";
    sdp += "c=IN IP4 " + group + "/32\r\n";
    sdp += "a=rtpmap:98 L24/" + rate + "/" + QByteArray::number(s.channels) + "\r\n";
    sdp += "a=sync-time:0\r\n";
    sdp += "a=framecount:" + QByteArray::number(frames) + "\r\n";
    sdp += "a=ptime:" + ptime + "\r\n";
    sdp += "a=mediaclk:direct=0\r\n";
    sdp += "a=ts-refclk:ptp=IEEE1588-2008:" + gm + ":0\r\n";
    sdp += "a=source-filter: incl IN IP4 " + group + " " + src + "\r\n";
    sdp += "a=recvonly\r\n";

    // SAP header: version 1, IPv4 origin, announcement; no authentication data.
    QByteArray packet(8, '\0');
    packet[0] = char(0x20);
    packet[2] = char(index >> 8);
    packet[3] = char(index);
    const quint32 origin = m_ip.toIPv4Address();
    for (int i = 0; i < 4; ++i)
        packet[4 + i] = char(origin >> (24 - 8 * i));
    packet += QByteArray("application/sdp", 16); // with its NUL
    return packet + sdp;
}

void SimAnnouncer::sendSap()
{
    const int n = m_routes->mcastTx().size();
    for (int i = 0; i < n; ++i)
        send(sapPacket(i), kSapGroup, kSapPort);
}
