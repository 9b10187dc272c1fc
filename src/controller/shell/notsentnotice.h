#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>

// Tells the user which devices a change of theirs was not sent to: the addresses reported in one
// turn of the event loop make one box, shown over the window the user is in, naming each device
// by its name and address.
class NotSentNotice : public QObject
{
public:
    explicit NotSentNotice(QObject *parent = nullptr);
    void add(uint32_t ip);
    // A change made on page for devId was not sent (gone: the device moved, went or is in
    // question): told over the page's window while it is open, named by the device's record.
    void addDevice(const QString &devId, QPointer<QObject> page, bool gone);

private:
    void show();

    struct DeviceEntry
    {
        QString devId;
        QPointer<QObject> page;
        bool gone = false;
    };
    QList<uint32_t> m_pending;
    QList<DeviceEntry> m_pendingDevices;
};
