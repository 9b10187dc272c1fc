#pragma once

#include "app/jobcancel.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

// The maintenance page's factory reset as one blocking run, for a worker thread: "resetFactory"
// to the device; when that goes unanswered, the older firmware's spelling "resetFacotry"; after
// the device's "succ", "resetFactory" to each of its attached units. Once cancelled (the page
// closed, the program quitting) it sends nothing more: at most the exchange under way finishes.
class FactoryReset
{
public:
    static constexpr quint16 kPort = 9994;
    static const char kRequest[];      // {"ops":"resetFactory"}
    static const char kOlderRequest[]; // {"ops":"resetFacotry"}

    // One request and its answer (or an "ERR:" text), blocking.
    using Exchange = std::function<QString(const QString &text, uint32_t ip)>;

    // The device's answer that decides (the fallback's when it was sent); an "ERR:" text when
    // cancelled before the fallback went.
    static QString run(uint32_t ip, const QList<uint32_t> &units, const JobCancel &cancel,
                       const Exchange &exchange);
    // run() with sendUdpRequestSync to port kPort.
    static QString run(uint32_t ip, const QList<uint32_t> &units, const JobCancel &cancel);

    // The device answered "succ".
    static bool succeeded(const QString &reply);
};
