/*
 * Sorts one received message into an outcome and, for a usable configuration, builds the data
 * object from it. The checks run from cheap to costly, and the full read comes last. Nothing is
 * shared between calls, and a retired configuration can be handed to the thread pool for
 * destruction.
 */
#include "dsp/window/core/dspanswerread.h"

#include "dsp/model/cdevicedspdata.h"
#include "dsp/window/core/dspwindowrules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRunnable>
#include <QThreadPool>

namespace {

// Owns the configuration alone; freed when run, or with the task if the pool drops it unrun.
class FreeConfigTask : public QRunnable
{
public:
    explicit FreeConfigTask(std::unique_ptr<CDeviceDspData> data)
        : m_data(std::move(data))
    {}
    // Destroys the configuration on the pool thread, which is the purpose of the task.
    void run() override { m_data.reset(); }

private:
    std::unique_ptr<CDeviceDspData> m_data;
};

} // namespace

DspAnswerRead DspAnswerRead::read(const QString &msg, const DspDeviceInfo &info, const QString &deviceVersion)
{
    // Starts as Unreadable, so the early returns below need not set an outcome.
    DspAnswerRead result;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(msg.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return result;
    const QJsonObject reply = doc.object();
    if (reply.value(QLatin1String("ops")).toString() != QLatin1String("getConfig")) {
        result.outcome = NotConfig;
        return result;
    }
    // Anything but an object would read as an empty configuration.
    if (!reply.value(QLatin1String("config")).isObject())
        return result;
    if (DspReplies::nodeCount(reply) < 3) {
        result.outcome = TooFewNodes;
        return result;
    }
    if (!DspReplies::banksMatch(reply, info)) {
        // Banks that are present but differ from the device are told apart from a reply without
        // them.
        result.outcome = DspReplies::hasBanks(reply) ? WrongBanks : Refused;
        return result;
    }
    auto data = std::make_shared<CDeviceDspData>();
    *data->deviceInfo() = info;
    if (!data->fromJson(msg, deviceVersion)) {
        result.outcome = Refused;
        return result;
    }
    result.outcome = Read;
    // Set only after a successful read, so a half-filled configuration never leaves this function.
    result.data = std::move(data);
    return result;
}

void DspAnswerRead::freeOnPool(std::unique_ptr<CDeviceDspData> retired)
{
    // The pool deletes the task after running it, as QRunnable does by default.
    if (retired)
        QThreadPool::globalInstance()->start(new FreeConfigTask(std::move(retired)));
}
