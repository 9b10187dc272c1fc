#pragma once

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

// How long a wait for a device's answer lasts: while the device is still there at the address it
// had when the request left (which address a reply counts for is its sender's, in DeviceAsks; a
// "devId" a reply carries never counts). When the device goes (leaves the registry) or moves (its
// address changes) every wait of it ends: what was asked at its old addresses is forgotten here,
// and the windows are told by signal_waitsEnded to end theirs.
// Safe from any thread; the signal is emitted in the thread that reports the change.
class DeviceWaitScope : public QObject
{
    Q_OBJECT

public:
    // Shared by the tokens of one device's waits until the device goes or moves.
    struct Life
    {
        bool ended = false; // under the scope's mutex
    };

    struct Token
    {
        QString devId;
        std::shared_ptr<Life> life;
        uint32_t deviceIp = 0; // the device's own address when it left (host order)
        bool isNull() const { return devId.isEmpty(); }
    };

    // A request to devId leaves: the token of its wait. Null when the registry holds no such
    // device.
    Token open(const QString &devId) const;
    // Neither gone nor moved since the token was made.
    bool alive(const Token &token) const;

    // The device event path reports here. lastIp: the address it had (0: not known); companionIp:
    // its companion board's, whose answers end with it.
    void deviceGone(const QString &devId, uint32_t lastIp = 0, uint32_t companionIp = 0);
    void deviceMoved(const QString &devId, uint32_t oldIp, uint32_t newIp);

    // Devices with a wait that may still be open (for tests: it never grows with the ids that
    // merely came and went).
    int tracked() const;

signals:
    // Every wait of the device ended: its owners drop what they wait for.
    void signal_waitsEnded(QString devId);

private:
    void end(const QString &devId, uint32_t oldIp, uint32_t oldCompanionIp = 0);
    void sweepLocked() const;

    mutable QMutex m_mutex;
    // The current life of each device some token still holds: a device whose tokens are all
    // gone leaves at the next sweep, and a departure or move ends its life and drops it, so the
    // table is as large as the waits open, not as the ids ever seen.
    mutable QHash<QString, std::weak_ptr<Life>> m_lives;
    mutable int m_sweepAt = 64;
};

// Created on first use, never destroyed.
DeviceWaitScope *deviceWaitScope();
