#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <cstdint>

// The first queries a new device gets (lock, DSP lock, password probe, channel names, version,
// debug information, OEM data, address, custom strings), sent one by one, each at least 20 ms
// after the one before (and the first 20 ms after the start), while the event loop runs on. Each
// goes where the device is as it leaves: a busy event loop may send the last ones seconds later,
// when its first address may be another device's. One that finds it without an address is not
// sent.
class StartupQueries : public QObject
{
    Q_OBJECT

public:
    // Starts sending to the device devId; controlPort is its announced port.
    // The object deletes itself after the last query. None in offline mode (nullptr).
    static StartupQueries *start(const QString &devId, uint16_t controlPort, QObject *parent = nullptr);

    // The nine requests and their ports, in sending order.
    static QList<QPair<QString, uint16_t>> queries(uint16_t controlPort);

    // What no announcement tells and the device window shows and acts on: the two lock words,
    // whether a password is set, the addressing. Read again whenever the window opens (another
    // controller or the device's own page may have changed them since); sent as the start-up
    // queries are. None in offline mode (nullptr).
    static StartupQueries *readState(const QString &devId, QObject *parent = nullptr);
    static QList<QPair<QString, uint16_t>> stateQueries();

    static constexpr int kGapMs = 20;
    // Devices whose queries are still being sent.
    static int inFlight();

private:
    StartupQueries(const QString &devId, const QList<QPair<QString, uint16_t>> &queries, QObject *parent);
    ~StartupQueries() override;
    void scheduleNext();
    void sendNext();

    QString m_devId;
    QList<QPair<QString, uint16_t>> m_queries;
    int m_next = 0;
    QElapsedTimer m_sinceLast;
};
