// The channel volume page: the device's replies, by "ops".

#include "channelvoice.h"
#include "core/deviceregistry.h"
#include "devicewindow/core/pmodel.h"
#include "devicewindow/core/reasontomessage.h"
#include "devicewindow/pagejournal.h"
#include "shell/messagedialogs.h"
#include "volume/core/volumerules.h"

#include <QComboBox>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollBar>

namespace {

// Takes the device's JSON replies and writes them into the page's rows, m_devRecord and the stored
// device detail. handleMessage picks a handler by "ops". Level, gain and mute reads place their
// values by channel position, physical rows first and network rows after them; gains and mutes
// come in pages, and continueFetch asks for the next one or stores the finished list. Replies to
// setters must first match a pending request, through answersOwnRequest or ownRename, before they
// change anything. Failed reads are kept as bits in m_failedReads, which decide whether the retry
// button shows.
Q_LOGGING_CATEGORY(lcVolumeReply, "tl.volume")

QString str(const QJsonObject &o, const char *key)
{
    // toString does not convert: a JSON number gives empty text just like a missing key. "id":"3"
    // therefore reads as 3 in num, but "id":3 as 0.
    return o.value(QLatin1String(key)).toString();
}

// A missing or non-number text counts as 0.
int num(const QJsonObject &o, const char *key)
{
    return str(o, key).toInt();
}

// Anything but "succ" counts as failure here, a missing result included. Handlers that treat
// "fail" apart from other results compare the text themselves.
bool succ(const QJsonObject &o)
{
    return str(o, "result") == QLatin1String("succ");
}

// An "arr" element as text, whether the device sent a string or a number.
QString element(const QJsonValue &v)
{
    // Ten digits keep whole numbers free of an exponent, so 3 becomes "3" and toInt still works on
    // it; -12.5 becomes "-12.5".
    return v.isDouble() ? QString::number(v.toDouble(), 'g', 10) : v.toString();
}

// Never grows the list: a position outside it is ignored and reported as false. A record whose
// list is shorter than the rows thus simply misses the value, while the row still gets it.
template<typename T> bool setAt(QList<T> &list, int index, T value)
{
    if (index < 0 || index >= list.size())
        return false;
    list[index] = value;
    return true;
}

} // namespace

// The table is built once, on the first call. The two batch level replies share a handler, which
// reads "ops" again to tell input from output.
const QHash<QString, channelVoice::Handler> &channelVoice::replyHandlers()
{
    static const QHash<QString, Handler> handlers = {
        {QStringLiteral("getVolumeDbBatchIn"), &channelVoice::onBatchLevel},
        {QStringLiteral("getVolumeDbBatchOut"), &channelVoice::onBatchLevel},
        {QStringLiteral("getAllPhyLevel"), &channelVoice::onPhyLevel},
        {QStringLiteral("getAllNetLevel"), &channelVoice::onNetLevel},
        {QStringLiteral("getAllPhyGain"), &channelVoice::onPhyGain},
        {QStringLiteral("getAllPhyMute"), &channelVoice::onPhyMute},
        {QStringLiteral("setPhyMute"), &channelVoice::onSetPhyMute},
        {QStringLiteral("setPower"), &channelVoice::onSetPower},
        {QStringLiteral("setGain"), &channelVoice::onSetGain},
        {QStringLiteral("getInfo"), &channelVoice::onGetInfo},
        {QStringLiteral("getPowerGainInfo"), &channelVoice::onPowerGainInfo},
        {QStringLiteral("setChName"), &channelVoice::onSetChName},
        {QStringLiteral("setPhyChNameRx"), &channelVoice::onSetPhyChNameRx},
        {QStringLiteral("setPhyChNameTx"), &channelVoice::onSetPhyChNameTx},
    };
    return handlers;
}

// Text that is no JSON object gives an empty object, whose empty "ops" finds no handler; an
// unknown "ops" gives a null member pointer. Both are dropped, but only after being passed to
// notePageMessage. The parameter hides the helper str(), which is why "ops" is read the long way.
void channelVoice::handleMessage(QString str)
{
    notePageMessage("channelVoice", str);
    const QJsonObject o = QJsonDocument::fromJson(str.toUtf8()).object();
    const Handler handler = replyHandlers().value(o.value(QLatin1String("ops")).toString());
    if (handler && !m_devId.isEmpty())
        (this->*handler)(o);
}

// Positions are worked out in 64 bits: a device's number near INT_MAX must not wrap into the rows.
void channelVoice::applyLevels(const QJsonObject &o, bool output, qint64 first, qint64 limit,
                               bool analogInput)
{
    // Element k belongs to row first + k, and limit is the end of the section, not included. For
    // network outputs behind 8 physical ones, with 16 network channels and idStart 0, first is 8
    // and limit 24, so rows 8 to 23 can be written.
    const QJsonArray arr = o.value(QLatin1String("arr")).toArray();
    const QList<DataItem *> &rows = items(output);
    const bool offset = m_levelOffsets.needsOffset(m_devId, m_devRecord.version);
    // A tab's window of rows, whether or not its strips are built yet: they show the rows once built.
    for (int k = 0; k < StripsPerTab && k < arr.size(); ++k) {
        // Positions outside are skipped one by one instead of ending the loop, since a negative
        // start can still run into valid rows.
        const qint64 p = first + k;
        if (p < 0 || p >= limit || p >= rows.size())
            continue;
        const VolumeRules::Level l = VolumeRules::levelWith(element(arr.at(k)), offset, analogInput);
        rows[int(p)]->meterLevel = l.meter;
        rows[int(p)]->levelValue = l.value;
    }
}

// Only P models are served here. The direction comes from "ops", not from "inOrOut", and no result
// is checked.
void channelVoice::onBatchLevel(const QJsonObject &o)
{
    if (!isPModel(m_devRecord.devModel))
        return;
    const bool output = str(o, "ops") == QLatin1String("getVolumeDbBatchOut");
    applyLevels(o, output, num(o, "idStart"), phyCount(output), !output);
    refreshTab(output);
}

// A failure is handled before the direction is checked, so one without "inOrOut" counts as an
// input failure. A success must name its direction as "0" or "1", or it is dropped.
void channelVoice::onPhyLevel(const QJsonObject &o)
{
    const QString result = str(o, "result");
    if (result == QLatin1String("fail")) {
        fetchFailed(PhyLevelRead, str(o, "inOrOut") == QLatin1String("1"), tr("获取物理通道电平失败，是否重新获取？"));
        return;
    }
    const QString inOrOut = str(o, "inOrOut");
    if (result != QLatin1String("succ") || (inOrOut != QLatin1String("0") && inOrOut != QLatin1String("1")))
        return;
    const bool output = inOrOut == QLatin1String("1");
    readSucceeded(PhyLevelRead, output);
    applyLevels(o, output, num(o, "idStart"), phyCount(output), !output);
    refreshTab(output);
}

void channelVoice::onNetLevel(const QJsonObject &o)
{
    const QString result = str(o, "result");
    if (result == QLatin1String("fail")) {
        fetchFailed(NetLevelRead, str(o, "inOrOut") == QLatin1String("1"), tr("获取网络通道电平失败，是否重新获取？"));
        return;
    }
    const QString inOrOut = str(o, "inOrOut");
    if (result != QLatin1String("succ") || (inOrOut != QLatin1String("0") && inOrOut != QLatin1String("1")))
        return;
    const bool output = inOrOut == QLatin1String("1");
    readSucceeded(NetLevelRead, output);
    // The reply counts network channels from 0, while the rows hold the physical ones first.
    // Keeping phy in 64 bits makes the sum below 64 bits wide as well.
    const qint64 phy = phyCount(output);
    applyLevels(o, output, phy + num(o, "idStart"), phy + netCount(output), false);
    refreshTab(output);
}

// Called after each page of gains or mutes; idNext is the channel after the last one in that page,
// and so the start of the next request. PagedFetch decides whether to go on. A page it ignores
// still counts as the end if it reaches the last channel, so its values are stored too.
void channelVoice::continueFetch(bool gain, bool output, int idNext)
{
    const int count = phyCount(output);
    const PagedFetch::Step step =
        fetchOf(gain, output).advance(idNext, count, QDateTime::currentMSecsSinceEpoch());
    const bool done = step == PagedFetch::Done || (step == PagedFetch::Ignored && idNext == count);
    if (done) {
        // The stored detail gets the whole list only when the page that ends at the last channel
        // is in; until then the pages gather in m_devRecord.
        const QList<float> gains = output ? m_devRecord.txPhyGainList : m_devRecord.rxPhyGainList;
        const QList<int> mutes = output ? m_devRecord.txPhyMuteArray : m_devRecord.rxPhyMuteArray;
        updateDevDetail(m_devId, [&](s_dev_detail &d) {
            if (gain)
                (output ? d.txPhyGainList : d.rxPhyGainList) = gains;
            else
                (output ? d.txPhyMuteArray : d.rxPhyMuteArray) = mutes;
        });
    } else if (step == PagedFetch::Next) {
        sendPhyRequest(gain ? QStringLiteral("getAllPhyGain") : QStringLiteral("getAllPhyMute"),
                       QString::number(idNext), output ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (step == PagedFetch::Stalled) {
        // The fetch is not taken further from here; the rows keep the pages that did arrive.
        qCWarning(lcVolumeReply) << (gain ? "gain" : "mute") << "pages of" << m_devId << "stop at idNext"
                                 << idNext << "of" << count;
    }
}

void channelVoice::onPhyGain(const QJsonObject &o)
{
    const QString result = str(o, "result");
    const QString inOrOut = str(o, "inOrOut");
    if (result == QLatin1String("fail")) {
        fetchFailed(PhyGainRead, str(o, "inOrOut") == QLatin1String("1"), tr("获取物理通道增益失败，是否重新获取？"));
    } else if (result == QLatin1String("succ") &&
               (inOrOut == QLatin1String("0") || inOrOut == QLatin1String("1"))) {
        const bool output = inOrOut == QLatin1String("1");
        readSucceeded(PhyGainRead, output);
        const QJsonArray arr = o.value(QLatin1String("arr")).toArray();
        const int idNext = num(o, "idNext");
        // The reply tells where it ends, not where it starts: idNext 16 with 8 elements covers
        // channels 8 to 15. An idNext smaller than the array gives negative positions, which the
        // loop skips.
        const qint64 first = qint64(idNext) - arr.size();
        QList<DataItem *> &rows = items(output);
        QList<float> &gains = output ? m_devRecord.txPhyGainList : m_devRecord.rxPhyGainList;
        for (int k = 0; k < arr.size(); ++k) {
            const qint64 at = first + k;
            if (at < 0 || at >= rows.size() || at >= phyCount(output))
                continue;
            const int p = int(at);
            const float g = VolumeRules::gainOf(element(arr.at(k)));
            // The fader works in tenths of a dB, so a gain of -12.5 sets it to -125, while the
            // text and the record take the dB value.
            rows[p]->faderValue = double(g) * 10;
            rows[p]->dbText = VolumeRules::dbText(double(g));
            setAt(gains, p, g);
        }
        // Must follow the loop: at the last page continueFetch copies the lists from m_devRecord,
        // and these have to hold this page by then.
        continueFetch(true, output, idNext);
    }
    // Reached on every path, failures included, so the strips always show the rows as they now
    // are.
    refreshLists();
}

void channelVoice::onPhyMute(const QJsonObject &o)
{
    const QString result = str(o, "result");
    if (result == QLatin1String("fail")) {
        fetchFailed(PhyMuteRead, str(o, "inOrOut") == QLatin1String("1"), tr("获取静音失败，是否重新获取？"));
        return;
    }
    const QString inOrOut = str(o, "inOrOut");
    if (result != QLatin1String("succ") || (inOrOut != QLatin1String("0") && inOrOut != QLatin1String("1")))
        return;
    const bool output = inOrOut == QLatin1String("1");
    readSucceeded(PhyMuteRead, output);
    const QJsonArray arr = o.value(QLatin1String("arr")).toArray();
    const int idNext = num(o, "idNext");
    // The start is worked back from the end, as for gains: idNext 4 with 4 elements begins at
    // channel 0.
    const qint64 first = qint64(idNext) - arr.size();
    QList<DataItem *> &rows = items(output);
    QList<int> &mutes = output ? m_devRecord.txPhyMuteArray : m_devRecord.rxPhyMuteArray;
    for (int k = 0; k < arr.size(); ++k) {
        const qint64 at = first + k;
        if (at < 0 || at >= rows.size() || at >= phyCount(output))
            continue;
        const int p = int(at);
        const int v = element(arr.at(k)).toInt();
        rows[p]->muted = v != 0;
        // A read also settles a mute that was shown as unknown, whether or not a change is still
        // waiting for its answer.
        rows[p]->muteKnown = true;
        setAt(mutes, p, v);
    }
    continueFetch(false, output, idNext);
}

// Requests and replies must both build their key here to meet. An id of "3" or "03" gives the same
// key, as in "setPhyMute/1/3".
QString channelVoice::setterKind(const QString &ops, const QString &inOrOut, const QString &id)
{
    // As the handlers read them: a missing or non-number "id" counts as 0.
    return ops + QLatin1Char('/') + inOrOut + QLatin1Char('/') + QString::number(id.toInt());
}

// Tells whether a setter's reply belongs to a change this page sent; handlers ask it before they
// touch a row or the record. The direction is part of the key for setPhyMute only, because
// sendPreamp files its changes without one, so an "inOrOut" in a gain or power reply is ignored.
bool channelVoice::answersOwnRequest(const QJsonObject &o)
{
    const QString ops = str(o, "ops");
    const QString inOrOut = ops == QLatin1String("setPhyMute") ? str(o, "inOrOut") : QString();
    // An answer with the value of a change the newest replaced is that change's: the newest
    // still waits.
    std::optional<QString> carried;
    // A reply without "val" leaves this unset, which is not the same as a reply whose value is
    // empty text.
    if (o.contains(QLatin1String("val")))
        carried = element(o.value(QLatin1String("val")));
    if (m_pending.take(setterKind(ops, inOrOut, str(o, "id")), carried))
        return true;
    qCWarning(lcVolumeReply).noquote() << "channelVoice: reply to no request of ours dropped:" << ops
                                       << str(o, "result");
    return false;
}

// The new state is taken from the reply, not from the request. It goes to three places: the stored
// detail, the row and m_devRecord, the last being what changeNotTaken falls back on.
void channelVoice::onSetPhyMute(const QJsonObject &o)
{
    if (!answersOwnRequest(o))
        return;
    const QString result = str(o, "result");
    if (result == QLatin1String("fail")) {
        showTip(reasonToMessage(str(o, "reason")), false);
        return;
    }
    if (result != QLatin1String("succ"))
        return;
    const int id = num(o, "id");
    const int val = num(o, "val");
    const bool output = str(o, "inOrOut") == QLatin1String("1");
    const bool input = str(o, "inOrOut") == QLatin1String("0");
    updateDevDetail(m_devId, [&](s_dev_detail &d) {
        if (input)
            setAt(d.rxPhyMuteArray, id, val);
        else if (output)
            setAt(d.txPhyMuteArray, id, val);
    });
    if (!input && !output)
        return;
    QList<DataItem *> &rows = items(output);
    // The second bound matters because network rows follow in the same list: with 8 physical
    // channels, id 8 would be the first network row.
    if (id >= 0 && id < rows.size() && id < phyCount(output)) {
        rows[id]->muted = val != 0;
        rows[id]->muteKnown = true;
    }
    setAt(output ? m_devRecord.txPhyMuteArray : m_devRecord.rxPhyMuteArray, id, val);
}

void channelVoice::onSetPower(const QJsonObject &o)
{
    // Comes before all checks, so a failed or unmatched reply lifts the loading overlay too.
    emit signal_hideLoading();
    if (!answersOwnRequest(o))
        return;
    if (!succ(o)) {
        showTip(reasonToMessage(str(o, "reason")), false);
        return;
    }
    const int id = num(o, "id");
    const int val = num(o, "val");
    // An id outside the physical inputs ends the handler here, with no tip and nothing stored.
    if (id < 0 || id >= m_inputItems.size() || id >= m_phyChNumRx)
        return;
    m_inputItems[id]->powerOn = val != 0;
    // Besides the colour, this lets slot_powerClicked send again; it holds back clicks while the
    // state is unknown.
    m_inputItems[id]->powerKnown = true;
    setAt(m_devRecord.powerList, id, val);
    updateDevDetail(m_devId, [&](s_dev_detail &d) { setAt(d.powerList, id, val); });
    showTip(tr("设置成功"), true);
}

void channelVoice::onSetGain(const QJsonObject &o)
{
    if (!answersOwnRequest(o))
        return;
    if (!succ(o)) {
        showTip(reasonToMessage(str(o, "reason")), false);
        return;
    }
    const QString id = str(o, "id");
    const int val = num(o, "val");
    const int index = id.toInt();
    // The row keeps the value for a strip not built or not showing the channel now.
    if (index >= 0 && index < m_inputItems.size() && index < m_phyChNumRx)
        m_inputItems[index]->gainIndex = QString::number(val);
    // drawStrip names the list after the row it shows, so it is found only while a strip shows
    // this channel. The blocker keeps the new selection from reaching slot_gainIndexChanged and
    // being sent to the device once more.
    if (auto *combo = findChild<QComboBox *>(QStringLiteral("gainIn:") + id)) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentText(VolumeRules::preampStepText(val));
    }
    showTip(tr("设置成功"), true);
    setAt(m_devRecord.micGainList, index, val);
    updateDevDetail(m_devId, [&](s_dev_detail &d) { setAt(d.micGainList, index, val); });
}

void channelVoice::onGetInfo(const QJsonObject &o)
{
    if (!succ(o))
        return;
    const QJsonArray gains = o.value(QLatin1String("gainArr")).toArray();
    const QJsonArray powers = o.value(QLatin1String("powerArr")).toArray();
    // The smaller of the two counts keeps the loops inside the list and off the network rows. The
    // arrays are walked apart from each other, so one that is shorter or missing does not cut the
    // other.
    const int rows = qMin(m_inputItems.size(), m_phyChNumRx);
    for (int i = 0; i < gains.size() && i < rows; ++i) {
        const int v = element(gains.at(i)).toInt();
        m_inputItems[i]->gainIndex = QString::number(v);
        setAt(m_devRecord.micGainList, i, v);
    }
    for (int i = 0; i < powers.size() && i < rows; ++i) {
        const int v = element(powers.at(i)).toInt();
        m_inputItems[i]->powerOn = v != 0;
        m_inputItems[i]->powerKnown = true;
        setAt(m_devRecord.powerList, i, v);
    }
    const QList<int> micGains = m_devRecord.micGainList;
    const QList<int> power = m_devRecord.powerList;
    // Both lists are stored whole, so entries this reply did not cover go in with their earlier
    // values from m_devRecord.
    updateDevDetail(m_devId, [&](s_dev_detail &d) {
        d.micGainList = micGains;
        d.powerList = power;
    });
}

// Carries the same data as getInfo, but as one array of objects, each with the gain and power of
// one input. Missing fields count as 0.
void channelVoice::onPowerGainInfo(const QJsonObject &o)
{
    if (!succ(o))
        return;
    const QJsonArray arr = o.value(QLatin1String("powerGainArr")).toArray();
    const int rows = qMin(m_inputItems.size(), m_phyChNumRx);
    for (int i = 0; i < arr.size() && i < rows; ++i) {
        const QJsonObject e = arr.at(i).toObject();
        const int gain = num(e, "gainLev");
        const int power = num(e, "powerOn");
        m_inputItems[i]->gainIndex = QString::number(gain);
        // Only 1 means on here, while onGetInfo takes any number but 0 as on. The record keeps the
        // number as received.
        m_inputItems[i]->powerOn = power == 1;
        m_inputItems[i]->powerKnown = true;
        setAt(m_devRecord.powerList, i, power);
        setAt(m_devRecord.micGainList, i, gain);
    }
    const QList<int> micGains = m_devRecord.micGainList;
    const QList<int> power = m_devRecord.powerList;
    updateDevDetail(m_devId, [&](s_dev_detail &d) {
        d.micGainList = micGains;
        d.powerList = power;
    });
}

// Returns the name noted for the rename this reply answers, or nothing when none matches. Callers
// store that name and must stop on an empty result.
std::optional<QString> channelVoice::ownRename(const QString &kind, const QJsonObject &o)
{
    // The reply dispatcher put in the name when the device's answer carried none.
    std::optional<QString> carried;
    if (o.contains(QLatin1String("name")))
        carried = str(o, "name");
    const std::optional<QString> given = m_namePending.take(kind, carried);
    if (!given)
        qCWarning(lcVolumeReply).noquote() << "channelVoice: rename answer to no request of ours dropped:"
                                           << kind << str(o, "result");
    return given;
}

// For a network channel, ch counts within the network list, not within the rows. A channel without
// an entry gives empty text.
QString channelVoice::recordName(bool network, bool output, int ch) const
{
    const QStringList &list = network ? (output ? m_devRecord.txChNameList : m_devRecord.rxChNameList)
                                      : (output ? m_devRecord.phyTxChNameList : m_devRecord.phyRxChNameList);
    return list.value(ch);
}

void channelVoice::onSetChName(const QJsonObject &o)
{
    const QString result = str(o, "result");
    const bool output = str(o, "inOrOut") == QLatin1String("1");
    const bool input = str(o, "inOrOut") == QLatin1String("0");
    const int ch = num(o, "ch");
    // Checked before the pending rename is looked up, since the direction is part of its key:
    // output channel 2 is filed as "setChName/1/2".
    if (!input && !output)
        return;
    const std::optional<QString> given =
        ownRename(QStringLiteral("setChName/%1/%2").arg(output ? 1 : 0).arg(ch), o);
    if (!given)
        return;
    // In 64 bits: a channel near INT_MAX would wrap to a negative position that passes the check.
    const qint64 position = qint64(phyCount(output)) + ch;
    QList<DataItem *> &rows = items(output);
    // Network names sit behind the physical rows: with 8 physical outputs, ch 2 is row 10. A reply
    // outside the rows can still update the stored detail, but no row and not m_devRecord.
    const bool inRows = ch >= 0 && position >= 0 && position < rows.size();
    if (result == QLatin1String("succ")) {
        showTip(tr("设置成功"), true);
        const QString name = *given;
        updateDevDetail(m_devId, [&](s_dev_detail &d) {
            setListEntry(output ? d.txChNameList : d.rxChNameList, ch, name);
        });
        if (inRows) {
            rows[int(position)]->name = name;
            setListEntry(output ? m_devRecord.txChNameList : m_devRecord.rxChNameList, ch, name);
        }
        emit refreshDataSignal();
    } else if (result == QLatin1String("fail")) {
        // The row goes back to the recorded name, and the refresh below brings it to the strip
        // unless its name is being edited.
        if (inRows)
            rows[int(position)]->name = recordName(true, output, ch);
        showTip(reasonToMessage(str(o, "reason")), false);
    }
    refreshTab(output);
}

void channelVoice::onSetPhyChNameRx(const QJsonObject &o)
{
    // "ops" already says this is an input, so a missing direction is accepted; only one that
    // contradicts it is dropped.
    const QString inOrOut = str(o, "inOrOut");
    if (!inOrOut.isEmpty() && inOrOut != QLatin1String("0"))
        return;
    const int ch = num(o, "ch");
    const std::optional<QString> given = ownRename(QStringLiteral("setPhyChNameRx/%1").arg(ch), o);
    if (!given)
        return;
    // ch has to be below the physical count as well, or it would rename a network row.
    const bool inRows = ch >= 0 && ch < m_inputItems.size() && ch < m_phyChNumRx;
    if (succ(o)) {
        const QString name = *given;
        if (inRows) {
            m_inputItems[ch]->name = name;
            setListEntry(m_devRecord.phyRxChNameList, ch, name);
            showTip(tr("设置成功"), true);
        }
        // Done even when the channel has no row on this page, so the stored detail follows the
        // device.
        updateDevDetail(m_devId, [&](s_dev_detail &d) { setListEntry(d.phyRxChNameList, ch, name); });
        emit refreshDataSignal();
    } else if (inRows) {
        m_inputItems[ch]->name = recordName(false, false, ch);
        showTip(reasonToMessage(str(o, "reason")), false);
    }
    refreshTab(false);
}

void channelVoice::onSetPhyChNameTx(const QJsonObject &o)
{
    const QString inOrOut = str(o, "inOrOut");
    const int ch = num(o, "ch");
    const std::optional<QString> given = ownRename(QStringLiteral("setPhyChNameTx/%1").arg(ch), o);
    if (!given)
        return;
    const bool inRows = ch >= 0 && ch < m_outputItems.size() && ch < m_phyChNumTx;
    if (succ(o)) {
        showTip(tr("设置成功"), true);
        if (inOrOut != QLatin1String("1"))
            return;
        const QString name = *given;
        if (inRows) {
            m_outputItems[ch]->name = name;
            setListEntry(m_devRecord.phyTxChNameList, ch, name);
        }
        updateDevDetail(m_devId, [&](s_dev_detail &d) { setListEntry(d.phyTxChNameList, ch, name); });
        emit refreshDataSignal();
    } else if (inOrOut == QLatin1String("1") && inRows) {
        // The recorded name is only replaced on success, so it still holds the one from before the
        // rename.
        m_outputItems[ch]->name = recordName(false, true, ch);
        showTip(reasonToMessage(str(o, "reason")), false);
    }
    refreshTab(true);
}

// Each kind has two neighbouring bits, input first: a kind with the value 1 uses 4 for input and 8
// for output.
int channelVoice::readBit(ReadKind kind, bool output)
{
    return 1 << (int(kind) * 2 + (output ? 1 : 0));
}

void channelVoice::fetchFailed(ReadKind kind, bool output, const QString &prompt)
{
    emit setFlag(false);
    // Asked once per kind and tab until a read of it succeeds: the page's re-reads that fail
    // meanwhile only keep the retry on the page.
    const bool asked = m_failedReads & readBit(kind, output);
    // Set only after asked has been read; the other way round asked would be true every time and
    // no question would ever come up.
    m_failedReads |= readBit(kind, output);
    m_retryBt->show();
    m_retryBt->raise();
    // One question at a time for the whole page: a failure that arrives while another is open
    // still sets its bit and shows the button.
    if (asked || m_promptOpen)
        return;
    m_promptOpen = askAfterReply(this, prompt, [this](bool again) {
        // Cleared for either answer, so that a later failure of another kind can ask again.
        m_promptOpen = false;
        if (again)
            startLevelPolling();
    });
}

// Clears the bit of this kind and tab alone. The button goes only when no failed read is left, so
// good levels do not hide it while a gain read is still missing.
void channelVoice::readSucceeded(ReadKind kind, bool output)
{
    m_failedReads &= ~readBit(kind, output);
    if (m_failedReads == 0)
        m_retryBt->hide();
}

// The failure bits are left set here; each is cleared by readSucceeded when its read works, and so
// the button stays until then.
void channelVoice::on_retry_bt_clicked()
{
    if (offline() || m_devId.isEmpty())
        return;
    // The reads that failed, at once: levels with the poll, gains and mutes from the first page.
    startLevelPolling();
    for (bool output : {false, true}) {
        // A direction without physical channels has no gains or mutes to page through.
        if (phyCount(output) <= 0)
            continue;
        if (m_failedReads & readBit(PhyGainRead, output))
            beginFetch(true, output, true);
        if (m_failedReads & readBit(PhyMuteRead, output))
            beginFetch(false, output, true);
    }
}

// Asks for the network input levels from channel 0; the answer comes back through onNetLevel.
// Unlike in sendPhyRequest, idStart goes out as a JSON number, not as text.
void channelVoice::getVolumeTimeOut()
{
    QJsonObject o{{QStringLiteral("devId"), m_devId},
                  {QStringLiteral("idStart"), 0},
                  {QStringLiteral("inOrOut"), QStringLiteral("0")},
                  {QStringLiteral("ops"), QStringLiteral("getAllNetLevel")}};
    emit sendChangeData(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}
