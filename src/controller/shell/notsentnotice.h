#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>

class CoreEvents;
class InformationDialog;

// Tells the user which devices a change of theirs was not sent to, naming each device by its name
// and address. Changes given up for a busy network make one box, shown over the window the user
// is in: what is reported while it is open joins it; once it is closed, the next report opens a
// new one. It names a bounded number, the devices a page's change was made for first. Changes
// dropped because their device moved, went or is in question are told over the window of the page
// that made them.
class NotSentNotice : public QObject
{
public:
    explicit NotSentNotice(QObject *parent = nullptr);
    void add(uint32_t ip);
    // The send path's reports, and changes not answered, reach this notice (queued).
    void listen(CoreEvents *events);
    // A change made on page for devId was not sent (gone: while it waited the device went or is
    // in question, or moved): told over the page's window while it is open, named by the
    // device's record, unless told already (tell false). Every time the page shows the device's
    // values again: its slot slot_changeNotSent(QString devId, QString ops) is called (ops: the
    // answer the change asked for), or else slot_changeNotSent(QString devId).
    void addDevice(const QString &devId, QPointer<QObject> page, bool gone, bool moved = false,
                   const QString &ops = QString(), bool tell = true);
    // A change made on page was sent but devId did not answer it (it fell silent): told over the
    // page's window the same way, and the page's slot_changeNotSent shows the device's values.
    void addUnanswered(QString devId, QPointer<QObject> page);

private:
    void schedule();
    void show();
    void showBusy(const QStringList &first, const QStringList &labels, bool overflow);

    struct DeviceEntry
    {
        QString devId;
        QPointer<QObject> page;
        bool gone = false;
        bool moved = false;
        bool unanswered = false;
        QString ops;
        bool tell = true;
    };
    QList<uint32_t> m_pending; // bounded: past it only that there were more is kept
    QList<DeviceEntry> m_pendingDevices; // bounded the same way
    bool m_overflow = false;
    bool m_scheduled = false;
    QStringList m_named; // in the open busy box
    int m_namedFirst = 0; // of them, those of a page's changes (at the front)
    bool m_more = false; // the box names fewer devices than were reported
    QPointer<InformationDialog> m_box;
};
