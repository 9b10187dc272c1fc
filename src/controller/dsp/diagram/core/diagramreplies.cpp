/*
 * Turns one DSP reply into a model change plus a DiagramReplyOutcome that tells the page what to
 * redraw, toast or send. The "ops" text selects a handler from a table built once. Handlers read
 * the reply's string fields, find the channel, node or block it names, and write the confirmed
 * value into the model. The handlers keep no state between replies, and an address that resolves
 * to nothing is logged and leaves the model as it was.
 */
#include "dsp/diagram/core/diagramreplies.h"

#include "dsp/diagram/core/diagramlayout.h"
#include "dsp/diagram/core/diagramrequests.h"
#include "dsp/model/aecnodedata.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/cbaseitem.h"
#include "dsp/model/cdevicedspdata.h"
#include "dsp/model/cinputchannel.h"
#include "dsp/model/coutputchannel.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

namespace {

using Handler = std::function<void(CDeviceDspData *, const QJsonObject &, DiagramReplyOutcome &)>;

// A missing key or a value that is not a JSON string gives an empty text, so a bare JSON number
// reads as absent.
QString str(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toString();
}

bool succ(const QJsonObject &o)
{
    return str(o, "result") == QLatin1String("succ");
}

// Returns 0 when the text is no number; pass ok wherever 0 is a valid index.
int toInt(const QString &text, bool *ok = nullptr)
{
    return text.toInt(ok, 10);
}

// The outcome keeps only the pointer, so toast must outlive it. The callers pass string literals.
void fail(DiagramReplyOutcome &out, const char *toast)
{
    out.toast = toast;
    out.toastSucc = false;
}

// The channel entry of a channel-settings reply: "outArr" when it holds one, else "inArr".
bool entry(const QJsonObject &o, int *side, int *index, QString *val)
{
    const QJsonArray outArr = o.value(QLatin1String("outArr")).toArray();
    const QJsonArray inArr = o.value(QLatin1String("inArr")).toArray();
    QJsonObject e;
    // Only the first element counts, and outArr wins if both arrays are filled.
    if (!outArr.isEmpty()) {
        *side = 1;
        e = outArr.first().toObject();
    } else if (!inArr.isEmpty()) {
        *side = 0;
        e = inArr.first().toObject();
    } else {
        return false;
    }
    bool ok = false;
    *index = toInt(str(e, "index"), &ok);
    *val = str(e, "val");
    // Vouches for the index alone; val stays text, because each command reads it differently.
    return ok;
}

// The channel or node a channel-settings reply names; the setters run on whichever exists.
struct Target
{
    CBaseChannel *channel = nullptr;
    // The same object as automix or aec, seen through their common base. Mute, gain and inverse go
    // through it, while the group id uses the typed pointers.
    DspNodeCommon *node = nullptr;
    AutomixNodeData *automix = nullptr;
    AecNodeData *aec = nullptr;
    bool isAec = false;
    bool isAutoMixer = false;
};

// Resolves side and index to a model object. On true, either channel or node is set and not null
// in the node cases, which the setters rely on. Outputs are indexed directly; the input side
// shares one running index between channels, auto mixers and AEC nodes.
bool target(CDeviceDspData *data, int side, int index, Target *t)
{
    if (!data)
        return false;
    if (side == 1) {
        const QList<COutputChannel *> outputs = data->getOutputChannels();
        if (index < 0 || index >= outputs.size())
            return false;
        t->channel = outputs.at(index);
        return true;
    }
    // inputKind splits that running index into a kind and a position within that kind's own list,
    // which is what local holds.
    const DiagramIndex ix = DiagramIndex::of(data);
    int local = -1;
    switch (ix.inputKind(index, &local)) {
    case DiagramIndex::Channel:
        t->channel = data->getInputChannels().at(local);
        return true;
    case DiagramIndex::AutoMixer:
        t->automix = data->automixNodes()->at(local);
        t->node = t->automix;
        t->isAutoMixer = true;
        // The list may hold a null entry, which counts as not found.
        return t->node != nullptr;
    case DiagramIndex::Aec:
        t->aec = data->aecNodes()->at(local);
        t->node = t->aec;
        t->isAec = true;
        return t->node != nullptr;
    case DiagramIndex::None:
        break;
    }
    return false;
}

// "setGainDb", "setMute", "setInverse": the same walk, another field.
Handler channelSetting(const char *failToast, std::function<void(Target &, const QString &)> apply)
{
    // Captures by value, because the returned handler stays in the table long after channelSetting
    // has ended.
    return [failToast, apply](CDeviceDspData *data, const QJsonObject &o, DiagramReplyOutcome &out) {
        if (!succ(o)) {
            fail(out, failToast);
            return;
        }
        int side = 0;
        int index = -1;
        QString val;
        Target t;
        // entry must run first, as it supplies the side and index that target looks up.
        if (!entry(o, &side, &index, &val) || !target(data, side, index, &t)) {
            qDebug() << "DiagramReplies: no channel for" << str(o, "ops") << side << index;
            return;
        }
        apply(t, val);
        // Only the strip of this one row needs redrawing; the fix fields tell the page which row
        // and node kind it is.
        out.redraw = DiagramReplyOutcome::FixButtons;
        out.fixSide = side;
        out.fixIndex = index;
        out.fixAec = t.isAec;
        out.fixAutoMixer = t.isAutoMixer;
    };
}

// A saved configuration is followed by a version query, whose text is handed to the page to send.
// After a refusal the page rebuilds the diagram instead.
void onSetConfig(CDeviceDspData *, const QJsonObject &o, DiagramReplyOutcome &out)
{
    if (succ(o)) {
        out.sendRequest = DiagramRequests::makeGetVersionRequest();
        out.toast = QT_TRANSLATE_NOOP("DspDiagramForm", "保存配置成功");
        out.toastSucc = true;
    } else {
        fail(out, QT_TRANSLATE_NOOP("DspDiagramForm", "保存配置失败"));
        out.redraw = DiagramReplyOutcome::Rebuild;
    }
}

// Sets the DSP group of a channel, auto mixer or AEC node after the device has confirmed it. This
// is separate from the link group ids on blocks that onLinkBatch writes.
void onSetGroupId(CDeviceDspData *data, const QJsonObject &o, DiagramReplyOutcome &out)
{
    if (!succ(o)) {
        fail(out, QT_TRANSLATE_NOOP("DspDiagramForm", "设置失败，请重新设置"));
        return;
    }
    int side = 0;
    int index = -1;
    QString val;
    Target t;
    if (entry(o, &side, &index, &val) && target(data, side, index, &t)) {
        bool ok = false;
        const int group = toInt(val, &ok);
        // The 16 DSP groups, or none: any other number is no group this page can show.
        if (!ok || group < -1 || group > 15) {
            // Only the first 20 characters are logged, so a long value cannot flood the log.
            // Returning here also skips the success toast and the group list update.
            qDebug() << "DiagramReplies: group id out of range dropped" << val.left(20) << side << index;
            return;
        }
        if (t.channel)
            t.channel->setGroupId(group);
        else if (t.automix)
            t.automix->setGroupId(group);
        else if (t.aec)
            t.aec->setGroupId(group);
        // A whole column is redrawn here, where the gain, mute and inverse replies redraw a single
        // row.
        out.redraw = side == 1 ? DiagramReplyOutcome::OutputColumn : DiagramReplyOutcome::InputColumn;
    }
    // Also reached when the reply names no known target: the toast reports the device's result,
    // not the model change.
    out.groupListChanged = true;
    out.toast = QT_TRANSLATE_NOOP("DspDiagramForm", "设置成功");
    out.toastSucc = true;
}

// The model is not touched here; the page learns through channelNamesChanged that names need
// attention, after a refusal as well. A result that is neither "succ" nor "fail" leaves the
// outcome at its defaults.
void onChannelName(CDeviceDspData *, const QJsonObject &o, DiagramReplyOutcome &out)
{
    const QString result = str(o, "result");
    if (result == QLatin1String("succ")) {
        out.toast = QT_TRANSLATE_NOOP("DspDiagramForm", "设置成功");
        out.toastSucc = true;
        out.channelNamesChanged = true;
    } else if (result == QLatin1String("fail")) {
        fail(out, QT_TRANSLATE_NOOP("DspDiagramForm", "设置失败，请重新设置"));
        out.channelNamesChanged = true;
    }
}

// Finds the channel whose block chain a reply addresses. Node 0 is the input side and any other id
// is looked up among the outputs. Null data, a negative port or one past the end gives nullptr,
// which both callers check before asking for a block.
CBaseChannel *chainOwner(CDeviceDspData *data, int nodeId, int port)
{
    if (!data || port < 0)
        return nullptr;
    if (nodeId == 0) {
        const QList<CInputChannel *> inputs = data->getInputChannels();
        return port < inputs.size() ? inputs.at(port) : nullptr;
    }
    const QList<COutputChannel *> outputs = data->getOutputChannels();
    return port < outputs.size() ? outputs.at(port) : nullptr;
}

void onLinkBatch(CDeviceDspData *data, const QJsonObject &o, DiagramReplyOutcome &out)
{
    if (!succ(o)) {
        // A refused batch changes no block; the flag tells the page to drop its link groups.
        out.clearLinkGroups = true;
        fail(out, QT_TRANSLATE_NOOP("DspDiagramForm", "链接失败"));
        return;
    }
    // Only blocks that still exist take their link group; the rest of the list still applies.
    for (const QJsonValue &v : o.value(QLatin1String("arr")).toArray()) {
        // An entry with nodeId "0", portIndex "2", procIndex "1" and val "101" puts block 1 of
        // input channel 2 into link group 101.
        const QJsonObject e = v.toObject();
        bool okNode = false;
        bool okPort = false;
        bool okProc = false;
        bool okVal = false;
        const int nodeId = toInt(str(e, "nodeId"), &okNode);
        const int port = toInt(str(e, "portIndex"), &okPort);
        const int proc = toInt(str(e, "procIndex"), &okProc);
        const int val = toInt(str(e, "val"), &okVal);
        // Each lookup depends on the one before, so an unreadable number never reaches chainOwner
        // or getItem as a false 0.
        CBaseChannel *ch = okNode && okPort ? chainOwner(data, nodeId, port) : nullptr;
        CBaseItem *item = ch && okProc ? ch->getItem(proc) : nullptr;
        if (!item || !okVal) {
            qDebug() << "DiagramReplies: link entry names no block" << nodeId << port << proc;
            continue;
        }
        item->setGroupId(val);
    }
    // Raised even if some entries were skipped, since the others may have changed blocks in either
    // column.
    out.linkGroupsChanged = true;
    out.redraw = DiagramReplyOutcome::BothColumns;
}

// Serial answers carry no result check; the text goes to the page as one line.
void onUart(CDeviceDspData *, const QJsonObject &o, DiagramReplyOutcome &out)
{
    QString back = str(o, "back");
    back.remove(QLatin1Char('\n'));
    back.remove(QLatin1Char('\r'));
    out.uartText = back;
}

void onBypass(CDeviceDspData *data, const QJsonObject &o, DiagramReplyOutcome &out)
{
    if (!succ(o)) {
        fail(out, QT_TRANSLATE_NOOP("DspDiagramForm", "设置失败"));
        return;
    }
    bool okNode = false;
    bool okPort = false;
    bool okProc = false;
    const int nodeId = toInt(str(o, "nodeId"), &okNode);
    const int port = toInt(str(o, "portIndex"), &okPort);
    const int proc = toInt(str(o, "procIndex"), &okProc);
    CBaseChannel *ch = okNode && okPort ? chainOwner(data, nodeId, port) : nullptr;
    CBaseItem *item = ch && okProc ? ch->getItem(proc) : nullptr;
    if (item) {
        // Only the exact text "1" switches bypass on.
        item->setBypass(str(o, "val") == QLatin1String("1"));
        // Names the changed block by side, channel and position, so the page can bring other views
        // of it in line.
        out.bypassSync = true;
        out.syncIsInput = nodeId == 0;
        out.syncChannel = port;
        out.syncBlock = proc;
        out.redraw = nodeId == 0 ? DiagramReplyOutcome::InputColumn : DiagramReplyOutcome::OutputColumn;
    } else {
        qDebug() << "DiagramReplies: bypass reply names no block" << nodeId << port << proc;
    }
    // Popups close and the success toast shows even when no block was found, because the device
    // did accept the command.
    out.hidePopups = true;
    out.toast = QT_TRANSLATE_NOOP("DspDiagramForm", "设置成功");
    out.toastSucc = true;
}

// Built on the first call and shared from then on. A new command needs only one more entry here.
const QHash<QString, Handler> &handlers()
{
    static const QHash<QString, Handler> table = [] {
        QHash<QString, Handler> t;
        t.insert(QStringLiteral("setConfig"), onSetConfig);
        // Answers to these reads change nothing in the diagram and are kept from the editors.
        const Handler silent = [](CDeviceDspData *, const QJsonObject &, DiagramReplyOutcome &out) {
            out.passOn = false;
        };
        t.insert(QStringLiteral("getMute"), silent);
        t.insert(QStringLiteral("getInverse"), silent);
        t.insert(QStringLiteral("getGainDb"), silent);
        t.insert(QStringLiteral("setGainDb"),
                 channelSetting(QT_TRANSLATE_NOOP("DspDiagramForm", "设置增益失败"),
                                [](Target &x, const QString &v) {
                                    // The value is in dB and is stored as float, on the channel if
                                    // there is one, otherwise on the node.
                                    const float db = v.toFloat();
                                    if (x.channel)
                                        x.channel->setGainDb(db);
                                    else
                                        setNodeGainDb(x.node, db);
                                }));
        t.insert(QStringLiteral("setMute"),
                 channelSetting(QT_TRANSLATE_NOOP("DspDiagramForm", "设置静音失败"),
                                [](Target &x, const QString &v) {
                                    // "1" is on and "0" is off.
                                    const bool on = toInt(v) != 0;
                                    if (x.channel)
                                        x.channel->setMute(on);
                                    else
                                        setNodeMute(x.node, on);
                                }));
        t.insert(QStringLiteral("setInverse"),
                 channelSetting(QT_TRANSLATE_NOOP("DspDiagramForm", "设置反向失败"),
                                [](Target &x, const QString &v) {
                                    const bool on = toInt(v) != 0;
                                    if (x.channel)
                                        x.channel->setInverse(on);
                                    else if (x.node)
                                        x.node->setInverse(on);
                                }));
        t.insert(QStringLiteral("setGroupId"), onSetGroupId);
        for (const char *ops : {"setChNameRx", "setChNameTx", "setPhyChNameRx", "setPhyChNameTx"})
            t.insert(QString::fromLatin1(ops), onChannelName);
        t.insert(QStringLiteral("setBorderProcGroupIdBatch"), onLinkBatch);
        t.insert(QStringLiteral("sendUdpToUart"), onUart);
        t.insert(QStringLiteral("setBorderProcBypass"), onBypass);
        // Does not look at the result: the input column, where the auto mixer and AEC nodes are,
        // is redrawn either way.
        t.insert(QStringLiteral("setNodeData"),
                 [](CDeviceDspData *, const QJsonObject &, DiagramReplyOutcome &out) {
                     out.redraw = DiagramReplyOutcome::InputColumn;
                 });
        // The registry has taken the new lock word before the reply reaches the page.
        t.insert(QStringLiteral("getLock"), [](CDeviceDspData *, const QJsonObject &,
                                               DiagramReplyOutcome &out) { out.lockChanged = true; });
        return t;
    }();
    return table;
}

} // namespace

// Text that does not parse to a JSON object is treated as an empty reply, which finds no handler
// and returns the default outcome.
DiagramReplyOutcome DiagramReplies::handle(CDeviceDspData *data, const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    return handle(data, doc.isObject() ? doc.object() : QJsonObject());
}

// An unknown "ops" is no error: the default outcome asks for no redraw or toast and leaves passOn
// true, so the editors still receive the reply.
DiagramReplyOutcome DiagramReplies::handle(CDeviceDspData *data, const QJsonObject &reply)
{
    DiagramReplyOutcome out;
    const auto it = handlers().constFind(str(reply, "ops"));
    if (it != handlers().constEnd())
        (*it)(data, reply, out);
    return out;
}
