#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <cstdint>

// The first queries a new device gets (lock, DSP lock, password probe, channel names, version,
// debug information, OEM data, address, custom strings), sent one by one, each at least 20 ms
// after the one before (and the first 20 ms after the start), while the event loop runs on.
class StartupQueries : public QObject
{
    Q_OBJECT

public:
    // Starts sending to ip (host order); controlPort is the device's announced port.
    // The object deletes itself after the last query. None in offline mode (nullptr).
    static StartupQueries *start(uint32_t ip, uint16_t controlPort, QObject *parent = nullptr);

    // The nine requests and their ports, in sending order.
    static QList<QPair<QString, uint16_t>> queries(uint16_t controlPort);

    static constexpr int kGapMs = 20;
    // Devices whose queries are still being sent.
    static int inFlight();

private:
    StartupQueries(uint32_t ip, uint16_t controlPort, QObject *parent);
    ~StartupQueries() override;
    void scheduleNext();
    void sendNext();

    uint32_t m_ip;
    QList<QPair<QString, uint16_t>> m_queries;
    int m_next = 0;
    QElapsedTimer m_sinceLast;
};
