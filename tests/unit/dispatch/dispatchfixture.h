#pragma once

#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QString>

#include <cstdint>

// What a test sees of the controller's sending: every datagram handed to sendUdp, recorded by
// a fake that stands in for the receive thread's socket.
struct SentDatagram
{
    QString text;
    uint32_t ip;
    uint16_t port;
};

class DispatchFixture
{
public:
    // Installs the recording sendUdp and the real event callback; empties library and registry.
    DispatchFixture();
    ~DispatchFixture();

    // Announces a device to the library, as its multicast announcement would.
    static void announce(const QString &devId, const QString &ip, const QJsonObject &extra = QJsonObject());
    // As if the device had not announced itself from its address for longer than silence lasts:
    // its next announcement from elsewhere is a move.
    static void silence(const QString &devId);
    // Announces a device and enters its record in the registry, as the device slot would.
    static void addDevice(const QString &devId, const QString &ip, const QJsonObject &extra = QJsonObject());
    // Announces a stream by SAP from source, as its sender would.
    static void announceStream(const QString &name, const QString &group, const QString &source,
                               int channels = 2);
    // Lets every library record expire now.
    static void clearLibrary();

    QList<SentDatagram> sent() const;
    void clearSent();

    // A reply from ip, through the reply dispatcher.
    static void reply(const QString &text, const QString &fromIp);

private:
    mutable QMutex m_mutex;
    QList<SentDatagram> m_sent;
};

uint32_t ipOf(const char *dotted);
