#pragma once

#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QObject>

#include "simfeature.h"
#include "simqueries.h"
#include "simsettings.h"

#include <memory>
#include <random>
#include <vector>

class QUdpSocket;
class RequestLog;
class SimAnnouncer;
class SimRoutes;

// One simulated device: its record from the configuration, its state and one socket per port,
// bound to the device's own address. Requests reach it through handleDatagram(), whether they
// came to its own sockets (unicast) or to the shared wildcard sockets (broadcast).
// Discovery answer keys: "hostname" (default the device id), "boardModel", "firmware",
// "secondIp" (a further "ip=" line), "discoveryIp" (the address on the first "ip=" line instead
// of the device's own: a forged answer). A second unit of a device is a record without
// "announce" whose "hostname" is "e" followed by the device's id. "linkAnswer": the text every
// port-9999 "hostname=" command naming the device is answered with.
// "answerAfter" (object of "ops" name to another "ops" name): requests of the first are dropped
// unanswered until the device has received the second (a device slow to answer, say "getVersion"
// until its maintenance page asked "getGpioInfo"). "tableReadDelayMs" (object of "getAll" table
// read "ops" name to ms, or to [lowest, highest] ms): the answer to such a read is made when it
// arrives and sent that much later (a firmware that answers table reads seconds late); with a
// range, each answer's delay is drawn from it, so answers leave out of order ("tableReadSeed",
// default 1, seeds the draws). "tableReadDelayAfterChangeMs" (the same form): the delays from
// the first change of the device's tables on (a firmware that turns slow or fast).
// "answerDelayMs" (object of "ops" name to ms): the answers to those settings and queries leave
// that much later (a firmware slow to confirm a change); an array of ms gives the delay of each
// request of that name in turn, its last one for all after (a start-up query answered late, say).
// "answerTwice" (array of "ops" names): every answer to those settings and queries leaves twice,
// the copy right after it (a firmware that repeats its answers).
// "holdAnswers" (object of "ops" name to another "ops" name): the answers to requests of the first
// are kept until the device receives a request of the second, from anyone, and then leave in
// order (an answer that comes whenever the test says, however late).
class SimDevice : public QObject
{
    Q_OBJECT

public:
    SimDevice(const QJsonObject &record, RequestLog *log, QObject *parent = nullptr);

    // Binds one socket per port on the device's address; false with a message on failure.
    bool bindPorts(const QList<quint16> &ports, QString *error);
    // JSON side (simdevice_json.cpp): binds the control port and starts the announcements.
    bool startJson(QString *error);
    ~SimDevice() override;

    QString devId() const { return m_devId; }
    QHostAddress address() const { return m_ip; }
    // Its record with what it was set to since: the device starts again from it as it is now.
    QJsonObject currentRecord() const;
    // The second address it reports, if any (it takes datagrams there too).
    QHostAddress secondAddress() const;
    // The fixed ports of the queries and settings requests.
    QList<quint16> queryPorts() const { return m_queries.ports(); }

    // From now on the answers to table reads of ops are kept until a request of releasedBy comes,
    // and then leave after their own delay (a read that is surely still on its way then).
    void holdAnswers(const QString &ops, const QString &releasedBy) { m_holdUntil.insert(ops, releasedBy); }
    // The answers kept by "holdAnswers" leave now, in order (an answer that comes however late).
    void releaseHeld();

    // arrivedMs: the kernel's receive time (0: now).
    void handleDatagram(quint16 port, const QByteArray &data, const QHostAddress &from, quint16 fromPort,
                        double arrivedMs = 0);

signals:
    // The device takes another address (a "setIp" it was given): it starts again there.
    void signal_moveTo(QString address);

private:
    void reply(quint16 port, const QHostAddress &to, quint16 toPort, const QByteArray &text);
    // The delay "answerDelayMs" gives the answer to request (0: at once).
    int answerDelayMs(const QByteArray &request);
    // Whether "answerTwice" names the request's "ops".
    bool answersTwice(const QByteArray &request) const;
    void replyLater(int delayMs, quint16 port, const QHostAddress &to, quint16 toPort,
                    const QByteArray &text);
    // The delay "tableReadDelayMs" (or "tableReadDelayAfterChangeMs") gives a table read's answer.
    int tableReadDelayMs(const QString &ops);

    // Plain-text protocol on port 9999.
    void handleLinkText(const QByteArray &text, const QHostAddress &from, quint16 fromPort);
    QByteArray discoveryReply() const;
    void handleFixedIp(const QList<QByteArray> &words, const QHostAddress &from, quint16 fromPort);
    void handleUpgrade(const QList<QByteArray> &words, const QHostAddress &from, quint16 fromPort);
    // Sends the texts on the link port, each stepMs after the previous one has left.
    void sendStepByStep(int stepMs, QList<QByteArray> texts, const QHostAddress &to, quint16 toPort);
    // One datagram from another address of the devices' side (a new lease), port 9999.
    void sendFrom(const QHostAddress &at, const QHostAddress &to, quint16 toPort, const QByteArray &text);

    // Offers a datagram to the features; true when one of them took it.
    bool handleByFeature(quint16 port, const QByteArray &data, const QHostAddress &from, quint16 fromPort);
    // JSON requests on the control port (simdevice_json.cpp).
    void handleControlJson(const QByteArray &text, const QHostAddress &from, quint16 fromPort);
    // JSON name probe on port 9996.
    void handleNameProbe(const QByteArray &text, const QHostAddress &from, quint16 fromPort);

    RequestLog *m_log;
    QJsonObject m_record;
    QString m_devId;
    QHostAddress m_ip;
    QByteArray m_hostname;
    QHash<quint16, QUdpSocket *> m_sockets;
    SimSettings m_settings; // before the queries, which keep a reference
    SimQueries m_queries;
    QHash<QString, QString> m_answerAfter; // "ops" dropped until the other "ops" came
    QHash<QString, int> m_answered;        // requests of each "ops" given a delay so far
    struct Held
    {
        QString releasedBy;
        quint16 port;
        QHostAddress to;
        quint16 toPort;
        QByteArray text;
        int delayMs = 0; // after its release
    };
    QList<Held> m_held;                  // answers kept by "holdAnswers"
    QHash<QString, QString> m_holdUntil; // table reads held once, by the "hold" command

    // Fixed-IP settings; empty address = none set.
    QByteArray m_fixedAddress;
    QByteArray m_fixedGateway;
    QByteArray m_fixedDns;

    quint16 m_controlPort = 0;
    SimRoutes *m_routes = nullptr;
    bool m_tablesChanged = false;
    std::mt19937 m_tableReadRandom;
    SimAnnouncer *m_announcer = nullptr;
    // Areas added in files of their own (simfeature.h), asked before the built-in queries.
    std::vector<std::unique_ptr<SimFeature>> m_features;
};
