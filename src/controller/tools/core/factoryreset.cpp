#include "factoryreset.h"

#include "core/udprequestsync.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcFactoryReset, "tl.devtest.reset")

bool unanswered(const QString &reply)
{
    return reply.contains(QLatin1String("No Return"));
}

} // namespace

const char FactoryReset::kRequest[] = "{\"ops\":\"resetFactory\"}";
const char FactoryReset::kOlderRequest[] = "{\"ops\":\"resetFacotry\"}";

QString FactoryReset::run(uint32_t ip, const QList<uint32_t> &units, const JobCancel &cancel,
                          const Exchange &exchange)
{
    if (cancel.isCancelled())
        return QString::fromLatin1(UdpRequestSync::kSendFail);
    QString reply = exchange(QLatin1String(kRequest), ip);
    if (unanswered(reply)) {
        if (cancel.isCancelled()) {
            qCInfo(lcFactoryReset) << "factory reset ended by its page; the older request is not sent";
            return reply;
        }
        reply = exchange(QLatin1String(kOlderRequest), ip);
    }
    if (!succeeded(reply))
        return reply;
    for (uint32_t unit : units) {
        if (cancel.isCancelled()) {
            qCInfo(lcFactoryReset) << "factory reset ended by its page; the attached units are not reset";
            break;
        }
        exchange(QLatin1String(kRequest), unit);
    }
    return reply;
}

QString FactoryReset::run(uint32_t ip, const QList<uint32_t> &units, const JobCancel &cancel)
{
    return run(ip, units, cancel,
               [](const QString &text, uint32_t to) { return sendUdpRequestSync(text, to, kPort); });
}

bool FactoryReset::succeeded(const QString &reply)
{
    return reply.contains(QLatin1String("succ"));
}
