/*
 * Resets a device and then its attached units, through an exchange and an address lookup that the
 * caller passes in or the short run() binds to DeviceSend. The address found at the start is the
 * reference for the whole run: it is looked up again before the fallback, after a final silence
 * and before each unit. Cancellation is checked at the same points before sending, because an
 * exchange blocks and the page may close meanwhile.
 */
#include "factoryreset.h"

#include "core/deviceaccount.h"
#include "core/udprequestsync.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcFactoryReset, "tl.devtest.reset")

bool unanswered(const QString &reply)
{
    // Other error texts do not match, so a failure to send, for instance, does not trigger the
    // older request.
    return reply.contains(QLatin1String("No Return"));
}

} // namespace

const char FactoryReset::kRequest[] = "{\"ops\":\"resetFactory\"}";
// The spelling must stay as it is: corrected, the fallback would merely repeat kRequest.
const char FactoryReset::kOlderRequest[] = "{\"ops\":\"resetFacotry\"}";
const char FactoryReset::kNotThere[] = "ERR:Device Not At Its Address";

QString FactoryReset::run(const DeviceTarget &device, const QList<DeviceTarget> &units,
                          const JobCancel &cancel, const Exchange &exchange, const AddressOf &addressOf)
{
    if (cancel.isCancelled())
        return QString::fromLatin1(UdpRequestSync::kSendFail);
    // The address the run began at: an answer, or the fallback, counts only while the device
    // is still there.
    const uint32_t at = addressOf(device);
    if (at == 0) {
        qCWarning(lcFactoryReset) << "factory reset:" << device.devId << "has no address; nothing sent";
        return QString::fromLatin1(kNotThere);
    }
    QString reply = exchange(QLatin1String(kRequest), device);
    if (unanswered(reply)) {
        if (cancel.isCancelled()) {
            qCInfo(lcFactoryReset) << "factory reset ended by its page; the older request is not sent";
            return reply;
        }
        // Another device may have taken over the address during the wait, so the fallback goes out
        // only if the lookup still gives the same value.
        if (addressOf(device) != at) {
            qCWarning(lcFactoryReset) << "factory reset:" << device.devId
                                      << "left its address unanswered; the older request is not sent";
            return QString::fromLatin1(kNotThere);
        }
        reply = exchange(QLatin1String(kOlderRequest), device);
    }
    // A refusal is returned as received. Only silence is checked against the address once more, so
    // that a device that moved during the fallback is reported as kNotThere.
    if (!succeeded(reply))
        return unanswered(reply) && addressOf(device) != at ? QString::fromLatin1(kNotThere) : reply;
    // Reset, it may come back at a new address: marked as a restart is.
    DeviceAccounts::restarting(device.devId);
    // Reached only after the device's own success. The units' answers are dropped, and breaking
    // off here does not change the result, which stays the device's reply.
    for (const DeviceTarget &unit : units) {
        if (cancel.isCancelled()) {
            qCInfo(lcFactoryReset) << "factory reset ended by its page; the attached units are not reset";
            break;
        }
        if (addressOf(device) != at) {
            qCWarning(lcFactoryReset)
                << "factory reset:" << device.devId << "left its address; its attached units are not reset";
            break;
        }
        exchange(QLatin1String(kRequest), unit);
    }
    return reply;
}

QString FactoryReset::run(const DeviceTarget &device, const QList<DeviceTarget> &units,
                          const JobCancel &cancel)
{
    return run(
        device, units, cancel,
        [](const QString &text, const DeviceTarget &to) { return DeviceSend::exchange(to, kPort, text); },
        DeviceSend::addressOf);
}

bool FactoryReset::succeeded(const QString &reply)
{
    // A plain substring test, without parsing the JSON: "succ" anywhere in the reply counts.
    return reply.contains(QLatin1String("succ"));
}
