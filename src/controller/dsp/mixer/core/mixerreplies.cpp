/*
 * Applies service replies to the configuration and tells the page what to draw. The constructor
 * fills a table from "ops" names to handlers, and handle looks the reply up there and passes it on
 * with an empty Result. Changes and reads write through applyRead, while levels go only into the
 * Result. setData must come before handle, and readsSent before the replies of each round, because
 * the windowed reads take their start index from it.
 */
#include "dsp/mixer/core/mixerreplies.h"

#include "dsp/mixer/core/mixerchannels.h"
#include "dsp/mixer/core/mixertext.h"

#include <QJsonArray>
#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcDspMixer, "tl.dsp.mixer")

namespace {

// The service's values may be text or numbers; both become text here so the parsers below see one
// form. Other JSON types give an empty string, which the number parsing rejects.
QString textOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 10);
    return QString();
}

// A missing or non-text "result" counts as failure.
bool succ(const QJsonObject &reply)
{
    return reply.value(QLatin1String("result")).toString() == QLatin1String("succ");
}

} // namespace

// Builds the handler table for one side. For inputs, GainDb yields "setGainDb", "getGainDb" and
// "getGainDbBatchIn"; only the batch names carry the side, so the other handlers pick their side
// by array name. The lambdas hold this, so the table serves only the object that built it.
MixerReplies::MixerReplies(int inOrOut)
    : m_inOrOut(inOrOut == 0 ? 0 : 1)
{
    const QString side = m_inOrOut == 0 ? QStringLiteral("In") : QStringLiteral("Out");
    const char *names[3] = {"GainDb", "Mute", "Inverse"};
    for (int k = 0; k < 3; ++k) {
        // The order of names must match the Read enum, as the loop index becomes the kind.
        const Read kind = Read(k);
        const QString name = QLatin1String(names[k]);
        m_handlers.insert(QStringLiteral("set") + name,
                          [this, kind](const QJsonObject &r, int, Result &out) { onChange(r, kind, out); });
        m_handlers.insert(QStringLiteral("get") + name, [this, kind](const QJsonObject &r, int, Result &out) {
            onPlainRead(r, kind, out);
        });
        m_handlers.insert(
            QStringLiteral("get") + name + QStringLiteral("Batch") + side,
            [this, kind](const QJsonObject &r, int, Result &out) { onWindowedRead(r, kind, out); });
    }
    m_handlers.insert(QStringLiteral("getVolumeDb"), [this](const QJsonObject &r, int idStart, Result &out) {
        onPlainLevels(r, idStart, out);
    });
    m_handlers.insert(QStringLiteral("getVolumeDbBatch") + side,
                      [this](const QJsonObject &r, int, Result &out) { onWindowedLevels(r, out); });
}

void MixerReplies::readsSent(int start)
{
    for (int k = 0; k < 3; ++k) {
        m_arrived[k] = false;
        m_sentStart[k] = start;
    }
}

MixerReplies::Result MixerReplies::handle(const QJsonObject &reply, int idStart)
{
    Result out;
    if (!m_data)
        return out;
    const auto it = m_handlers.constFind(reply.value(QLatin1String("ops")).toString());
    if (it == m_handlers.constEnd())
        return out;
    // Set before the handler runs, so a failed reply, or one meant for the other side, still
    // counts as handled.
    out.handled = true;
    it.value()(reply, idStart, out);
    return out;
}

void MixerReplies::onChange(const QJsonObject &reply, Read kind, Result &out)
{
    const QJsonArray own = reply.value(QLatin1String(m_inOrOut == 0 ? "inArr" : "outArr")).toArray();
    const QJsonArray other = reply.value(QLatin1String(m_inOrOut == 0 ? "outArr" : "inArr")).toArray();
    // The other side's reply, or one naming no channel at all: not ours to act on.
    if (!other.isEmpty() || own.isEmpty())
        return;
    // Asked for even on failure: the configuration then still has the old value, and redrawing
    // puts the strip back to it.
    out.redraw = true;
    if (!succ(reply)) {
        if (kind == Gain)
            qCDebug(lcDspMixer) << "设置失败";
        return;
    }
    // Only the first entry is applied.
    const QJsonObject item = own.at(0).toObject();
    bool ok = false;
    const int index = textOf(item.value(QLatin1String("index"))).toInt(&ok);
    MixerChannels::Side side(m_data, m_inOrOut);
    if (!ok || index < 0 || index >= side.total()) {
        qCWarning(lcDspMixer) << "change reply for no channel of this side dropped:" << item;
        return;
    }
    if (!applyRead(kind, index, textOf(item.value(QLatin1String("val")))))
        qCWarning(lcDspMixer) << "change reply with an unreadable value dropped:" << item;
}

bool MixerReplies::applyRead(Read kind, int index, const QString &text)
{
    MixerChannels::Side side(m_data, m_inOrOut);
    if (index < 0 || index >= side.total())
        return false;
    bool ok = false;
    if (kind == Gain) {
        const double v = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return false;
        return side.setGainDb(index, float(v));
    }
    const int flag = text.trimmed().toInt(&ok);
    if (!ok)
        return false;
    // A change reply's value switches on with anything but 0; reads know "1" only.
    return kind == Mute ? side.setMute(index, flag != 0) : side.setInverse(index, flag != 0);
}

// Asks for a redraw once gain, mute and inverse have all arrived, in whatever order. The flags
// stay set until readsSent, so a further reply in the same round asks again.
void MixerReplies::markArrived(Read kind, Result &out)
{
    m_arrived[kind] = true;
    if (m_arrived[Gain] && m_arrived[Mute] && m_arrived[Inverse])
        out.redraw = true;
}

// The array position is the channel index, counted from 0. A failed reply leaves its flag clear,
// which holds back the redraw for that round; a short array still counts as arrived.
void MixerReplies::onPlainRead(const QJsonObject &reply, Read kind, Result &out)
{
    if (!succ(reply))
        return;
    const QJsonArray arr = reply.value(QLatin1String(m_inOrOut == 0 ? "inArr" : "outArr")).toArray();
    const int total = MixerChannels::Side(m_data, m_inOrOut).total();
    for (int k = 0; k < arr.size() && k < total; ++k) {
        QString t = textOf(arr.at(k));
        // applyRead would switch on for "2", so flags from reads are reduced to "1" or "0" first.
        // Text that is no number therefore reads as off and is not skipped.
        if (kind != Gain)
            t = t.trimmed() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
        if (!applyRead(kind, k, t))
            qCDebug(lcDspMixer) << "unreadable value skipped at" << k << t;
    }
    if (arr.size() > total)
        qCDebug(lcDspMixer) << "read reply longer than the configuration; extra values dropped";
    markArrived(kind, out);
}

void MixerReplies::onWindowedRead(const QJsonObject &reply, Read kind, Result &out)
{
    if (!succ(reply))
        return;
    const QJsonArray arr = reply.value(QLatin1String("arr")).toArray();
    // The start noted when the read was sent, not the current scroll position, decides which
    // channels the values belong to.
    const int start = m_sentStart[kind];
    const int total = MixerChannels::Side(m_data, m_inOrOut).total();
    // Complete when it covers the window it was asked for (shorter at the end of the list).
    const int expected = qBound(0, total - start, MixerChannels::kStripCount);
    // With start 32 and 40 channels, 8 values are expected: 8 or more complete the read, while 5
    // are written to channels 32 to 36 and the flag stays clear.
    for (int s = 0; s < MixerChannels::kStripCount; ++s) {
        if (s >= arr.size()) {
            if (s < expected)
                return; // cut short: applied as far as it reaches, no redraw from it
            break;
        }
        if (start + s >= total)
            break;
        QString t = textOf(arr.at(s));
        if (kind != Gain)
            t = t.trimmed() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
        if (!applyRead(kind, start + s, t))
            qCDebug(lcDspMixer) << "unreadable value skipped at" << start + s << t;
    }
    markArrived(kind, out);
}

void MixerReplies::onPlainLevels(const QJsonObject &reply, int idStart, Result &out)
{
    if (!succ(reply)) {
        qCDebug(lcDspMixer) << (m_inOrOut == 0 ? "dsp in getVolumeDb fail" : "dsp out getVolumeDb fail");
        return;
    }
    const QJsonArray arr = reply.value(QLatin1String(m_inOrOut == 0 ? "inArr" : "outArr")).toArray();
    // Set even when the array is empty, so that the page can drop slots without a level to the
    // floor.
    out.levelsRead = true;
    int slot = 0;
    for (int k = 0; k < arr.size(); ++k) {
        // Slots count only the kept entries: with idStart 16 and no windowing, entry 16 goes to
        // slot 0 and keeps index 16. Windowed models keep every entry.
        if (k < idStart && !m_windowed)
            continue;
        const MixerText::Level l = MixerText::plainLevel(textOf(arr.at(k)));
        out.levels.append({slot++, k, l.db, l.signal});
    }
}

void MixerReplies::onWindowedLevels(const QJsonObject &reply, Result &out)
{
    if (!succ(reply)) {
        qCDebug(lcDspMixer) << (m_inOrOut == 0 ? "getVolumeDbBatchIn fail" : "getVolumeDbBatchOut fail");
        return;
    }
    const QJsonArray arr = reply.value(QLatin1String("arr")).toArray();
    out.levelsRead = true;
    for (int k = 0; k < arr.size(); ++k) {
        const QString t = textOf(arr.at(k));
        // Inputs keep the fraction of a level; outputs are cut to whole dB and use a different
        // signal limit.
        const MixerText::Level l = m_inOrOut == 0 ? MixerText::plainLevel(t) : MixerText::truncatedLevel(t);
        out.levels.append({k, k, l.db, l.signal});
    }
}
