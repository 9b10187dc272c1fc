/*
 * Reads a device's GPIO lines one by one, holds the user's edits and writes the lines back one by
 * one. Replies to a read gather in m_reading, and only a complete list replaces m_lines (what the
 * user edits) and m_read (what the device last reported or accepted). After startCheck() a
 * complete read is merged with the edits instead of replacing them. A save starts with startSave()
 * and advances through onSetReply(). The class only builds requests and judges replies;
 * gpioRoute() separately decides where a request goes.
 */
#include "tools/core/gpiochain.h"

#include "core/devmodellists.h"
#include "devicewindow/core/pmodel.h"
#include "offline/gpioinfojson.h"
#include "tools/core/maintenancerules.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool succeeded(const QJsonObject &reply)
{
    return reply.value(QLatin1String("result")).toString() == QLatin1String("succ");
}

// A decimal text (or number) field; -1 when missing or not a whole number.
int indexField(const QJsonObject &reply, const char *key)
{
    const QJsonValue v = reply.value(QLatin1String(key));
    if (v.isDouble()) {
        // A number beyond int (1e30) must not reach the cast; it is no line of ours either.
        const double d = v.toDouble();
        return d >= 0 && d <= double(std::numeric_limits<int>::max()) && d == std::trunc(d) ? int(d) : -1;
    }
    // " 3 " gives 3; an empty text, "-2" or "1.5" gives -1.
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

} // namespace

GpioChain::Step GpioChain::onGetReply(const QJsonObject &reply)
{
    m_error.clear();
    // The half-read list is dropped, but the lines already loaded stay usable.
    if (!succeeded(reply)) {
        m_error = QStringLiteral("getGpioInfo refused");
        m_reading.clear();
        return Step::Ignored;
    }
    const int i = indexField(reply, "index");
    // A missing "num" reads as -1 and is treated like a device without GPIO: ignored, with no
    // error text.
    const int num = indexField(reply, "num");
    if (num < 1)
        return Step::Ignored; // the device has no GPIO: the list stays as it was
    if (num > kMaxLines) {
        m_error = QStringLiteral("getGpioInfo num %1 above %2").arg(num).arg(kMaxLines);
        return Step::Ignored;
    }
    if (i == 0) {
        m_reading.clear();
        m_num = num;
    } else if (i < 0 || i != m_reading.size() || num != m_num) {
        m_error = QStringLiteral("getGpioInfo index %1 of %2 does not follow line %3")
                      .arg(reply.value(QLatin1String("index")).toString())
                      .arg(num)
                      .arg(m_reading.size());
        return Step::Ignored;
    }
    // What the device reports is fitted at once, so that the panel shows it and a save sends
    // only what the device can hold.
    m_reading.append(
        fitLine(gpioInfoFromJson(reply.value(QLatin1String("gpioInfo")).toObject()), m_rxCount, m_txCount));
    if (m_reading.size() == m_num) {
        if (m_checking) {
            m_checking = false;
            QList<GpioInfo> merged;
            // The device's list sets the length: a line it no longer reports disappears along with
            // its edits, and a line new to us is taken as reported.
            for (int k = 0; k < m_reading.size(); ++k) {
                merged << (k < m_read.size() && k < m_lines.size()
                               ? mergeEdits(m_read.at(k), m_lines.at(k), m_reading.at(k))
                               : m_reading.at(k));
            }
            const int current = m_current;
            m_lines = merged;
            m_read = m_reading;
            m_reading.clear();
            m_current = std::max(1, std::min(current, int(m_lines.size())));
            return Step::Checked;
        }
        setLines(m_reading);
        m_reading.clear();
        return Step::Loaded;
    }
    m_next = m_reading.size();
    return Step::Next;
}

// A negative count means the number of channels is unknown, and only the lower bound is applied. A
// count of 0 leaves channel 0.
GpioInfo GpioChain::fitLine(GpioInfo g, int rxCount, int txCount)
{
    const auto fit = [](int v, int lowest, int highest) { return std::max(lowest, std::min(v, highest)); };
    const auto channel = [&fit](int v, int count) {
        return count < 0 ? std::max(0, v) : fit(v, 0, std::max(0, count - 1));
    };
    g.direction = fit(g.direction, 0, 1);
    g.type = fit(g.type, 0, 4);
    g.enable = fit(g.enable, 0, 1);
    g.triggerType = fit(g.triggerType, 0, 1);
    // Has to be fitted before channelId, whose limit depends on it. With 4 inputs and 16 outputs,
    // channel 11 stays 11 on the output side and becomes 3 on the input side.
    g.channelDirection = fit(g.channelDirection, 0, 1);
    // A gain or mute line names its side: output channel 11 exists on a device with 4 inputs.
    g.channelId = channel(g.channelId, g.channelDirection == 1 ? txCount : rxCount);
    g.programId = fit(g.programId, 0, kMaxProgram);
    g.inputChId = channel(g.inputChId, rxCount);
    g.outputChId = channel(g.outputChId, txCount);
    g.gainStepIndex = fit(g.gainStepIndex, kMinGainStep, kMaxGainStep);
    g.customCmd.truncate(kMaxCommand);
    return g;
}

void GpioChain::setChannelCounts(int rxCount, int txCount)
{
    m_rxCount = rxCount;
    m_txCount = txCount;
}

// Refused during a save because both use m_next, and without lines because there would be nothing
// to merge.
bool GpioChain::startCheck()
{
    if (m_lines.isEmpty() || m_saving)
        return false;
    m_checking = true;
    m_reading.clear();
    m_next = 0;
    return true;
}

// A three-way merge, field by field: a field the user changed since the last read wins, any other
// follows the device. With gain step 2 read and 3 now on the device, an edit to 5 gives 5, no edit
// gives 3.
GpioInfo GpioChain::mergeEdits(const GpioInfo &read, const GpioInfo &mine, const GpioInfo &device)
{
    GpioInfo g = device;
    // A field added to GpioInfo needs its own take() call below, or a check silently discards the
    // user's edit of it.
    const auto take = [](auto GpioInfo::*field, const GpioInfo &r, const GpioInfo &m, GpioInfo &out) {
        if (m.*field != r.*field)
            out.*field = m.*field;
    };
    take(&GpioInfo::direction, read, mine, g);
    take(&GpioInfo::type, read, mine, g);
    take(&GpioInfo::enable, read, mine, g);
    take(&GpioInfo::triggerType, read, mine, g);
    take(&GpioInfo::channelDirection, read, mine, g);
    take(&GpioInfo::channelId, read, mine, g);
    take(&GpioInfo::programId, read, mine, g);
    take(&GpioInfo::inputChId, read, mine, g);
    take(&GpioInfo::outputChId, read, mine, g);
    take(&GpioInfo::gainStepIndex, read, mine, g);
    take(&GpioInfo::customCmd, read, mine, g);
    return g;
}

bool GpioChain::startSave()
{
    if (m_lines.isEmpty())
        return false;
    m_saving = true;
    m_next = 0;
    return true;
}

GpioChain::Step GpioChain::onSetReply(const QJsonObject &reply)
{
    m_error.clear();
    if (!m_saving) {
        m_error = QStringLiteral("setGpioInfo reply without a save");
        return Step::Ignored;
    }
    // A refusal ends the save, but lines confirmed before it remain stored on the device: if index
    // 2 is refused, 0 and 1 are already written.
    if (!succeeded(reply)) {
        m_saving = false;
        return Step::Failed;
    }
    const int i = indexField(reply, "index");
    // A late or repeated reply leaves the save waiting for the same line.
    if (i != m_next) {
        m_error = QStringLiteral("setGpioInfo index %1 while saving line %2")
                      .arg(reply.value(QLatin1String("index")).toString())
                      .arg(m_next);
        return Step::Ignored;
    }
    // Moving the baseline line by line means that after a save that broke off, a check treats only
    // the unconfirmed lines as edited.
    if (i < m_read.size() && i < m_lines.size())
        m_read[i] = m_lines.at(i); // the device holds it now
    if (i >= m_lines.size() - 1) {
        m_saving = false;
        return Step::Saved;
    }
    m_next = i + 1;
    return Step::Next;
}

// Replaces everything, unsaved edits included, and ends a running check or save.
void GpioChain::setLines(const QList<GpioInfo> &lines)
{
    m_lines = lines.mid(0, kMaxLines);
    m_read = m_lines;
    m_checking = false;
    m_current = 1;
    m_saving = false;
}

// Numbers count from 1 here and in select(), whereas the protocol's index counts from 0. The
// pointer goes into m_lines, so it must not be kept across a reply that replaces the list.
GpioInfo *GpioChain::line(int number)
{
    return number >= 1 && number <= m_lines.size() ? &m_lines[number - 1] : nullptr;
}

bool GpioChain::select(int n)
{
    if (n < 1 || n > m_lines.size())
        return false;
    m_current = n;
    return true;
}

QString GpioChain::setRequest(const QString &devId, int index) const
{
    QJsonObject extra;
    extra.insert(QStringLiteral("index"), QString::number(index));
    // value() gives a default GpioInfo for an index outside the list, so the caller has to keep
    // the index in range.
    extra.insert(QStringLiteral("gpioInfo"), gpioInfoToJson(m_lines.value(index)));
    return MaintenanceRules::pageRequest("setGpioInfo", devId, extra);
}

QString GpioChain::getRequest(const QString &devId, int index)
{
    return MaintenanceRules::pageRequest("getGpioInfo", devId, "index", QString::number(index));
}

QString GpioChain::testRequest(const QString &devId, bool high)
{
    return MaintenanceRules::pageRequest("testGpio", devId, "isHigh",
                                         high ? QStringLiteral("1") : QStringLiteral("0"));
}

// The order of the cases decides: large matrix first, then P model, then the two named models, and
// ChangeData for the rest. The address and port are filled in only for Udp.
GpioTarget gpioRoute(GpioRequestKind kind, const GpioRouteInput &in)
{
    bool largeMatrix = false;
    // A test recognises a large matrix by four name parts of its own, the other kinds by the
    // shared model list, so the same device can take different routes for different requests.
    if (kind == GpioRequestKind::Test) {
        for (const char *prefix : {"Q1536C32D-", "Q1024C32D-", "Q256C32D-", "Q128C32D-"})
            largeMatrix = largeMatrix || in.devId.contains(QLatin1String(prefix));
    } else {
        largeMatrix = DevModelLists::isLargeMatrixName(in.devId);
    }
    if (largeMatrix) {
        // Without a unit address the request is dropped rather than sent to the device's own
        // address.
        if (in.unitIp == 0)
            return {GpioTarget::Nowhere, 0, 0, DeviceBoard::Own};
        return {GpioTarget::Udp, in.unitIp, 12000, DeviceBoard::HostUnit};
    }
    if (isPModel(in.announcedModel)) {
        if (in.secondIp == 0)
            return {GpioTarget::Nowhere, 0, 0,
                    DeviceBoard::Own}; // no companion address known: nothing to send to
        return {GpioTarget::Udp, in.secondIp, 12002, DeviceBoard::Companion};
    }
    // For these two models reading and testing go straight to the device, while a Set falls
    // through to ChangeData.
    if (kind != GpioRequestKind::Set &&
        (in.model == QLatin1String("kvr0808") || in.model == QLatin1String("kvr1616")))
        return {GpioTarget::Udp, in.ownIp, 12002, DeviceBoard::Own};
    return {GpioTarget::ChangeData, 0, 0, DeviceBoard::Own};
}
