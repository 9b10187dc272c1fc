/*
 * Provides the one object whose signals link the core's threads with the windows, and translates
 * the library's JSON events into those signals by their "ops". The signals are emitted in the
 * calling thread, so receivers choose through their connection type where they run. An "ops" that
 * matches no branch is ignored.
 */
#include "coreevents.h"

#include "core/deviceeventhandler.h"
#include "ipaddr.h"

#include <QMetaType>

CoreEvents::CoreEvents(QObject *parent)
    : QObject(parent)
{
    // Queued connections copy their arguments and need these types registered under the names used
    // in the signals.
    qRegisterMetaType<uint32_t>("uint32_t");
    qRegisterMetaType<QPointer<QObject>>("QPointer<QObject>");
}

CoreEvents *coreEvents()
{
    // Initialised once even if several threads call first, and never deleted, so threads still
    // running at exit can use it.
    static CoreEvents *const instance = new CoreEvents;
    return instance;
}

void deliverLibraryEvent(const QJsonObject &event)
{
    CoreEvents *events = coreEvents();
    // A missing or non-text field reads as an empty string, so an event without "ops" matches
    // nothing.
    const QString ops = event.value(QLatin1String("ops")).toString();
    const QString devId = event.value(QLatin1String("devId")).toString();
    if (ops == QLatin1String("addDev")) {
        emit events->signal_send_addDev(devId);
    } else if (ops == QLatin1String("updateDev")) {
        emit events->signal_send_updateDev(devId);
    } else if (ops == QLatin1String("headerDev")) {
        // Here, in the thread that read the announcement: no answer read after it is overtaken
        // by it on the way to the record. The windows redraw with the device's update.
        if (DeviceEventHandler::takeAnnounced(devId))
            emit events->signal_send_updateDev(devId);
    } else if (ops == QLatin1String("delDev")) {
        emit events->signal_send_delDev(devId);
    } else if (ops == QLatin1String("addMcast") || ops == QLatin1String("delMcast")) {
        const QString group =
            event.value(QLatin1String("sdp")).toObject().value(QLatin1String("dstIp")).toString();
        if (ops == QLatin1String("addMcast"))
            emit events->signal_send_addMcast(group);
        else
            emit events->signal_send_delMcast(ipStringToU32(group.toLatin1().constData()));
    } else if (ops == QLatin1String("updateRoute")) {
        emit events->signal_refresh_route();
    } else if (ops == QLatin1String("updateActive")) {
        // CoreEventPump compares this text with its own constant; the two must stay the same or it
        // would arrive as a message.
        emit events->sendBackDataSignal(QStringLiteral("refreshRoute"));
    }
}
