#include "simimpersonator.h"

#include "arrivaltime.h"
#include "requestlog.h"
#include "simannouncer.h"
#include "simroutes.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

namespace {

// Every port a device answers on: control, link, name probe, queries, settings, DSP, serial
// bridge, units and companion board.
const QList<quint16> kImpersonatedPorts = {9991, 9992, 9993, 9994,  9995,  9996,
                                           9999, 8999, 7999, 12000, 12001, 12002};
constexpr quint16 kImpersonatedDspPort = 8999;

} // namespace

SimImpersonator::SimImpersonator(const QJsonObject &record, const QHostAddress &ip, RequestLog *log,
                                 QObject *parent)
    : QObject(parent)
    , m_record(record)
    , m_settings(record.value(QLatin1String("devId")).toString(), record)
    , m_devId(record.value(QLatin1String("devId")).toString())
    , m_ip(ip)
    , m_log(log)
{
    m_logName = m_devId + QLatin1Char('@') + m_ip.toString();
    // Announcements only: no clock events, no stream announcements of its own.
    m_record.insert(QStringLiteral("ip"), m_ip.toString());
    m_record.insert(QStringLiteral("announce"), true);
    for (const char *key : {"ptpMs", "sapMs", "updateRouteMs", "updateActiveMs", "blinkMs"})
        m_record.insert(QLatin1String(key), 0);
}

SimImpersonator::~SimImpersonator()
{
    delete m_announcer; // it reads the routes
    delete m_routes;
}

bool SimImpersonator::start(QString *error)
{
    const QJsonValue port = m_record.value(QLatin1String("port"));
    QList<quint16> ports = kImpersonatedPorts;
    const quint16 control = quint16(port.isString() ? port.toString().toUInt() : port.toInt(9991));
    if (!ports.contains(control))
        ports.append(control);
    for (quint16 p : ports) {
        auto *socket = new QUdpSocket(this);
        if (!socket->bind(m_ip, p, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
            *error = QStringLiteral("%1: cannot bind %2:%3: %4")
                         .arg(m_logName, m_ip.toString())
                         .arg(p)
                         .arg(socket->errorString());
            return false;
        }
        ArrivalTime::enable(socket);
        connect(socket, &QUdpSocket::readyRead, this, [this, socket, p] {
            while (socket->hasPendingDatagrams()) {
                const QNetworkDatagram d = socket->receiveDatagram();
                m_log->write("in", m_logName, p, d.senderAddress(), quint16(d.senderPort()), d.data(),
                             ArrivalTime::lastMs(socket));
            }
        });
        m_sockets.append(socket);
    }
    m_dspServer = new QTcpServer(this);
    if (!m_dspServer->listen(m_ip, kImpersonatedDspPort)) {
        // Another host of the bed listens there already (a device, or another impersonator at
        // the same address): its connections are that one's, the datagrams still come here.
        if (m_dspServer->serverError() != QAbstractSocket::AddressInUseError) {
            *error = QStringLiteral("%1: cannot listen on %2:%3")
                         .arg(m_logName, m_ip.toString())
                         .arg(kImpersonatedDspPort);
            return false;
        }
        qWarning("%s: %s:%u is another's already; no DSP link of its own", qPrintable(m_logName),
                 qPrintable(m_ip.toString()), unsigned(kImpersonatedDspPort));
    }
    connect(m_dspServer, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *s = m_dspServer->nextPendingConnection()) {
            m_log->write("tcp-open", m_logName, kImpersonatedDspPort, s->peerAddress(), s->peerPort(),
                         QByteArray());
            s->close();
            s->deleteLater();
        }
    });
    // Its tables are registered under a name of its own: the device's stay the device's.
    m_routes = new SimRoutes(m_record, m_logName, m_ip);
    m_announcer = new SimAnnouncer(m_record, m_devId, m_ip, m_routes, &m_settings, m_log, this);
    m_announcer->setLogName(m_logName);
    return m_announcer->start(error);
}
