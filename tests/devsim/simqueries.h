#pragma once

#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QStringList>

#include <functional>

class SimSettings;

// The JSON side of one simulated device: the queries a controller sends when it finds the
// device, the channel-name lists page by page, lock and password, and the settings requests
// of a device window, each answered from the device's own state and only on its own port. What
// the device is set to (name, rates, delay, addressing, ...) lives in its SimSettings.
//
// Record keys read (all optional): "port" (control port, default 9991), "chNumRx",
// "chNumTx", "phyChNumRx", "phyChNumTx" (8, 8, 2, 2), "rxChNames", "txChNames",
// "phyRxChNames", "phyTxChNames" (arrays; default "Rx 1", "Tx 1", "Mic 1", "Line 1", ...),
// "namePage" (names per reply, 4), "lock" and "dspLock" (lock words), "password",
// "silent" (array of "ops" names never answered),
// "fail" (array of "ops" names answered with "result" "fail" and "reason" "failReason", default "busy";
// a refused setting changes nothing),
// "answerLimit" (object of "ops" name to n: that request is answered n times, then never again),
// "pollAnswerLimit" (the same for the requests that carry "devName", the overview pages' polls, which
// then leave "answerLimit" to the others), "renameOnAnswer" (true: a "setDevName" is taken only as
// its answer leaves, so that with "answerDelayMs" a name reading answered at once tells the name
// before the renames still queued), "phyLevelRx", "phyLevelTx", "netLevelRx", "netLevelTx"
// (arrays of dBFS texts of the level requests; default one falling value per channel). Without
// "uptime" (SimSettings), "getDebugInfo" tells the seconds since the simulator started.
class SimQueries
{
public:
    using Reply = std::function<void(quint16 port, const QByteArray &text)>;

    SimQueries(const QString &devId, const QJsonObject &record, SimSettings *settings);

    quint16 controlPort() const { return m_controlPort; }
    // The fixed ports whose requests this side answers (the control port is bound with the routes).
    QList<quint16> ports() const;

    // Handles one datagram that arrived on port; reply sends on that port to the sender.
    // False when the datagram is not one of the requests answered here (route pages, say).
    bool handle(quint16 port, const QByteArray &data, const Reply &reply);
    // The device's name now (what the name probe answers).
    QString deviceName() const;
    // An answer leaving the device: with "renameOnAnswer" a rename's "succ" takes its name now.
    void answerLeaving(quint16 port, const QByteArray &text);
    // Writes the channel names, password and locks it holds now over those of its record.
    void writeTo(QJsonObject *record) const;

private:
    QJsonObject answer(quint16 port, const QJsonObject &request, bool *handled);
    QJsonObject namePage(QStringList &list, const QJsonObject &request);
    QJsonObject rename(QStringList &list, const QJsonObject &request);

    QString m_devId;
    quint16 m_controlPort;
    SimSettings &m_settings; // everything a getter reports and a setter changes
    QStringList m_rxNames;
    QStringList m_txNames;
    QStringList m_phyRxNames;
    QStringList m_phyTxNames;
    int m_namePage;
    QString m_password;
    QString m_lock;
    QString m_dspLock;
    QStringList m_silent;
    QStringList m_failing;
    bool m_renameOnAnswer = false;
    QString m_failReason;
    QHash<QString, int> m_answerLimit;     // answers left per "ops"
    QHash<QString, int> m_pollAnswerLimit; // the same for requests that carry "devName"
    QJsonObject m_levels;                  // level arrays by request name
    qint64 m_startMs = 0;
};
