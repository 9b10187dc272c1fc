#pragma once

#include "app/jobcancel.h"
#include "core/devicesend.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

// The maintenance page's factory reset as one blocking run, for a worker thread: "resetFactory"
// to the device; when that goes unanswered, the older firmware's spelling "resetFacotry"; after
// the device's "succ", "resetFactory" to each of its attached units. Once cancelled (the page
// closed, the program quitting) it sends nothing more: at most the exchange under way finishes.
// The run names the device and its boards, never an address: each datagram is addressed as it
// leaves. A device that has no address, or another than the one the run started with, gets
// nothing more and the run ends as failed.
class FactoryReset
{
public:
    static constexpr quint16 kPort = 9994;
    static const char kRequest[];      // {"ops":"resetFactory"}
    static const char kOlderRequest[]; // {"ops":"resetFacotry"}
    // The run's result when the device went, moved or came into question.
    static const char kNotThere[];

    // One request to a board and its answer (or an "ERR:" text), blocking.
    using Exchange = std::function<QString(const QString &text, const DeviceTarget &to)>;
    // Where a board's datagram would go now; 0 when nothing may go there.
    using AddressOf = std::function<uint32_t(const DeviceTarget &to)>;

    // The device's answer that decides (the fallback's when it was sent); an "ERR:" text when
    // cancelled before the fallback went, kNotThere when the device left its address.
    static QString run(const DeviceTarget &device, const QList<DeviceTarget> &units, const JobCancel &cancel,
                       const Exchange &exchange, const AddressOf &addressOf);
    // run() with DeviceSend::exchange to port kPort.
    static QString run(const DeviceTarget &device, const QList<DeviceTarget> &units, const JobCancel &cancel);

    // The device answered "succ".
    static bool succeeded(const QString &reply);
};
