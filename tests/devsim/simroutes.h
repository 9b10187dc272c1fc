#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>

// The route tables of one simulated device, made up from its record, and the pages of the
// eight "getAll" requests that serve them.
//
// Record keys (all optional): "chNumRx", "chNumTx" (8), "ucastNumRx", "ucastNumTx",
// "mcastNumRx", "mcastNumTx" (2 each), "pageSize" (entries per reply, 16), "badIds" (true: every
// page also carries elements with ids out of 0..4095 and channel arrays of 10, which the
// controller must drop), "routeSrcDevId" (the device named by the rtp channels; its own id).
class SimRoutes
{
public:
    struct McastTx
    {
        QString name;
        QHostAddress group;
        quint16 port;
        int channels;
    };

    SimRoutes(const QJsonObject &record, const QString &devId, const QHostAddress &ip);

    // The reply to a "getAll" request, or an empty text for any other request.
    QByteArray answer(const QJsonObject &request) const;

    int count(const QString &key) const;
    // The multicast transmit streams, which the device also announces by SAP.
    QList<McastTx> mcastTx() const;

private:
    QJsonObject element(const QString &ops, int id) const;

    QJsonObject m_record;
    QString m_devId;
    QHostAddress m_ip;
    int m_page;
    bool m_badIds;
};
