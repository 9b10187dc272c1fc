#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QVector>

#include <functional>

// The route tables of one simulated device and the pages of the eight "getAll" requests that
// serve them. The tables start made up from the record and then follow the route requests:
// "setUcastRx", "setMcastRx" and "clrRxCh" change the receive map and rtp channels (and the
// multicast receive streams); a unicast route also takes a position in a unicast transmit
// stream slot of the source device when devsim simulates it, and gives it back when cleared.
// Every change of a device's tables is announced with "updateRoute".
//
// Record keys (all optional): "chNumRx", "chNumTx" (8), "ucastNumRx", "ucastNumTx",
// "mcastNumRx", "mcastNumTx" (2 each), "pageSize" (entries per reply, 16), "badIds" (true: every
// page also carries elements with ids out of 0..4095 and channel arrays of 10, which the
// controller must drop), "routeSrcDevId" (the device named by the rtp channels; its own id),
// "emptyRoutes" (true: no receive channel starts routed and every receive stream slot is free),
// "mcastTxUsed" (multicast transmit slots that start with a stream; all of "mcastNumTx").
// Unicast transmit slots always start free (destination 0.0.0.0). The route requests follow the
// record's "silent" and "fail" / "failReason" lists (a refusal changes nothing).
class SimRoutes
{
public:
    struct McastTx
    {
        QString name;
        QHostAddress group;
        quint16 port;
        int channels;
        QList<int> srcChIds; // empty: channels 0 .. channels - 1
        QString rtpTsOffset = QStringLiteral("0");
        QString sampleByteNum = QStringLiteral("3");
    };

    SimRoutes(const QJsonObject &record, const QString &devId, const QHostAddress &ip);
    ~SimRoutes();
    SimRoutes(const SimRoutes &) = delete;
    SimRoutes &operator=(const SimRoutes &) = delete;

    // The reply to a "getAll" request, or an empty text for any other request.
    QByteArray answer(const QJsonObject &request) const;
    // A route request: true when the request is one, with the reply to send (empty: none).
    bool change(const QJsonObject &request, QByteArray *reply);
    // Called after every change of this device's tables.
    void setChangedHandler(std::function<void()> handler) { m_changed = std::move(handler); }

    int count(const QString &key) const;
    // The multicast transmit streams, which the device also announces by SAP.
    QList<McastTx> mcastTx() const;
    // A new stream in the first free multicast transmit slot: its id, or -1 when all are taken.
    int addMcastTx(const McastTx &stream);
    // Frees the slot of the stream with this group; false when none has it.
    bool removeMcastTx(quint32 group);
    static SimRoutes *find(const QString &devId);

private:
    struct RtpChannel
    {
        QString srcDevId; // empty: a multicast stream carries it
        int srcChId = -1;
    };
    struct RxStream
    {
        QJsonObject sdp; // empty: a free slot
        int rtpChIds[8];
        bool active = false;
    };
    struct TxSlot
    {
        quint32 dstIp = 0; // 0: free
        int srcChIds[8];
    };

    QJsonObject element(const QString &ops, int id) const;
    QJsonObject rxStreamElement(const RxStream &s, int id) const;
    bool inRange(const QJsonObject &request, const char *key, int limit, int *value) const;
    // Ends whatever feeds receive channel ch (its transmit slot position, its stream position).
    void releaseChannel(int ch);
    // A position for channel ch in a transmit slot to receiverIp; false when every slot is taken.
    bool takeTxPosition(quint32 receiverIp, int ch);
    void releaseTxPosition(quint32 receiverIp, int ch);
    void changed();

    QJsonObject m_record;
    QString m_devId;
    QHostAddress m_ip;
    int m_page;
    bool m_badIds;
    QStringList m_silent;
    QStringList m_failing;
    QString m_failReason;
    std::function<void()> m_changed;

    QVector<int> m_rxMap; // receive channel -> rtp channel, -1 none
    QVector<RtpChannel> m_rtp;
    QVector<RxStream> m_ucastRx;
    QVector<RxStream> m_mcastRx;
    QVector<TxSlot> m_ucastTx;
    QVector<McastTx> m_mcastTx; // one per slot; an empty name is a free slot
};
