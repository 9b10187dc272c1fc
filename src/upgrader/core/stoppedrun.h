#pragma once

#include "linkproto.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

// The devices a run had sent its command to and had not heard the end from when it stopped. Such a
// device may still fetch, fail or install; its final word, sent to the run's socket, is what its
// row shows. Only the address the command went to speaks for a device, once: any other host on the
// network could name it.
class StoppedRun
{
public:
    struct Device
    {
        QByteArray hostname;
        uint32_t commandedIp = 0; // host order
    };

    StoppedRun() = default;
    explicit StoppedRun(const QList<Device> &devices)
        : m_devices(devices)
    {}

    // The checked rows of table that have no final word: those the run's commands went to.
    static StoppedRun fromTable(const LinkDevTable &table);

    // A final word of one of these devices from the address it was commanded at: set as the status
    // of its rows in table (checked or not now) and the device is let go; true. Anything else
    // changes nothing. sender: host order.
    bool take(LinkDevTable &table, const LinkProto::UpgradeStatusAnswer &answer, uint32_t sender);

    // A newer run took this device: its rows follow that run now.
    void forget(const QByteArray &hostname);

    bool isEmpty() const { return m_devices.isEmpty(); }
    const QList<Device> &devices() const { return m_devices; }

private:
    QList<Device> m_devices;
};
