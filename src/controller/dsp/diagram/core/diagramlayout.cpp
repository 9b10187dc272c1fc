/*
 * Turns configuration data and screen sizes into the plain values the diagram page draws from: row
 * kinds, scroll ranges, strip names, button styles and lock looks. Nothing here changes the
 * configuration or touches a widget. Block items are first reduced to a kind string, which then
 * selects the colour and style. The object names built for strips carry a channel number after the
 * first colon, and field() reads it back.
 */
#include "dsp/diagram/core/diagramlayout.h"

#include "dsp/model/cbaseitem.h"
#include "dsp/model/cdevicedspdata.h"

#include <QHash>
#include <QtGlobal>

#include <algorithm>

DiagramIndex DiagramIndex::of(const CDeviceDspData *data)
{
    DiagramIndex d;
    if (!data)
        return d;
    d.channels = data->getInputChannels().size();
    d.outputs = data->getOutputChannels().size();
    // A negative stored count becomes 0 here, so the row sums built on these counts cannot shrink
    // below the channel count.
    d.automixers = qBound(0, data->getAutoMixerChNum(), int(data->automixNodes()->size()));
    d.aecs = qBound(0, data->getAecChNum(), int(data->aecNodes()->size()));
    return d;
}

DiagramIndex::Kind DiagramIndex::inputKind(int index, int *local) const
{
    // With 32 channels, 2 automixers and 1 echo-cancellation node, index 33 gives AutoMixer with
    // local 1, index 34 gives Aec with local 0, and index 35 stays None.
    Kind kind = None;
    int at = -1;
    if (index >= 0 && index < channels) {
        kind = Channel;
        at = index;
    } else if (index >= channels && index < channels + automixers) {
        kind = AutoMixer;
        at = index - channels;
    } else if (index >= channels + automixers && index < inputRows()) {
        kind = Aec;
        at = index - channels - automixers;
    }
    if (local)
        *local = at;
    return kind;
}

int DiagramPaging::showIn() const
{
    return std::min(inRows, kPageRows);
}

int DiagramPaging::showOut() const
{
    return std::min(outRows, kPageRows);
}

int DiagramPaging::pageRows() const
{
    return std::clamp(fitRows, 1, kPageRows);
}

int DiagramPaging::maximum() const
{
    // The longer column decides: 20 inputs, 8 outputs and 10 fitting rows give 20 - 10 = 10, so
    // the last page shows rows 10 to 19.
    return needsBar() ? std::max(inRows, outRows) - pageRows() : 0;
}

double DiagramPaging::handleLength(int barHeight) const
{
    const int rows = std::max(inRows, outRows);
    if (rows <= 0)
        return 50.0;
    // The added 50 keeps the handle from vanishing in long lists: 20 inputs, 8 outputs and 10
    // fitting rows on a 400 pixel bar give 10 / 20 * 400 + 50 = 250.
    return double(std::min(showIn(), pageRows())) / double(rows) * barHeight + 50.0;
}

bool DiagramPaging::wheel(int idStart, int maximum, int delta, int *next)
{
    *next = idStart;
    if (delta < 0) {
        // Setting maximum instead of keeping idStart pulls a start row back in when the range has
        // shrunk below it.
        if (idStart + 1 > maximum) {
            *next = maximum;
            return false;
        }
        *next = idStart + 1;
        return true;
    }
    if (delta > 0) {
        if (idStart < 1) {
            *next = 0;
            return false;
        }
        *next = idStart - 1;
        return true;
    }
    return true;
}

int DiagramPaging::jumpTarget(const QString &text, int inputCount)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok, 10);
    if (!ok || n < 1 || n > inputCount)
        return -1;
    // The text counts from 1 and rows from 0, so "5" gives 4. The result is not limited to
    // maximum() and can lie past the last page's first row.
    return n - 1;
}

QString DiagramPaging::jumpPlaceholder(int inputCount)
{
    return QStringLiteral("1-%1").arg(inputCount);
}

namespace DiagramNames {

StripName channelName(bool isInput, int ch, int analogCount, int networkCount, const QStringList &analogNames,
                      const QStringList &networkNames)
{
    const QString side = isInput ? QStringLiteral("input:") : QStringLiteral("output:");
    StripName n;
    const QString *name = nullptr;
    if (ch < analogCount) {
        if (ch >= 0 && ch < analogNames.size())
            name = &analogNames.at(ch);
    } else if (ch < analogCount + networkCount) {
        const int k = ch - analogCount;
        if (k < networkNames.size())
            name = &networkNames.at(k);
    } else {
        // USB numbering restarts after both other groups: with 8 analog and 4 network channels,
        // input 13 gives u = 1, text "USB-In-2" and object name "USB:1".
        const int u = ch - analogCount - networkCount;
        n.text = (isInput ? QStringLiteral("USB-In-") : QStringLiteral("USB-Out-")) + QString::number(u + 1);
        n.objectName = QStringLiteral("USB:") + QString::number(u);
        return n;
    }
    if (name) {
        n.text = *name;
        // The number is the absolute channel even for a network name, whereas a USB object name
        // holds the index within its own group.
        n.objectName = side + QString::number(ch) + QStringLiteral(":name");
        n.editable = true;
    } else {
        n.text = (isInput ? QStringLiteral("In-") : QStringLiteral("Out-")) + QString::number(ch + 1);
        n.objectName = QStringLiteral("Default:") + QString::number(ch);
    }
    return n;
}

QString blockKind(const CBaseItem *item)
{
    if (!item)
        return QString();
    switch (item->getType()) {
    case CBaseItem::NoiseGate:
        return QStringLiteral("NOISEGATE");
    case CBaseItem::Eq:
        return QStringLiteral("EQ");
    case CBaseItem::Hlpf:
        return item->paramByte1() ? QStringLiteral("HPF") : QStringLiteral("LPF");
    case CBaseItem::Delay:
        return QStringLiteral("DELAY");
    case CBaseItem::Fbe:
        return QStringLiteral("FBE");
    case CBaseItem::Compress:
        return QStringLiteral("COMPRESS");
    case CBaseItem::Limit:
        return QStringLiteral("LIMIT");
    case CBaseItem::Fir:
        return QStringLiteral("FIR");
    case CBaseItem::SignalGen:
        return QStringLiteral("SIGNALGEN");
    case CBaseItem::Expand:
        return QStringLiteral("EXPAND");
    case CBaseItem::ChAec:
        return QStringLiteral("CHAEC");
    case CBaseItem::Ducker:
        return QStringLiteral("DUCKER");
    default:
        return QString();
    }
}

QString blockColour(const QString &kind)
{
    // The keys must match the strings blockKind() returns; a new kind needs an entry in both
    // places or its button gets an empty colour.
    static const QHash<QString, QString> colours = {
        {QStringLiteral("NOISEGATE"), QStringLiteral("rgb(204,105,0)")},
        {QStringLiteral("EQ"), QStringLiteral("rgb(169,35,124)")},
        {QStringLiteral("HPF"), QStringLiteral("rgb(0,50,165)")},
        {QStringLiteral("LPF"), QStringLiteral("rgb(0,140,165)")},
        {QStringLiteral("HLPF"), QStringLiteral("rgb(175,160,140)")},
        {QStringLiteral("DELAY"), QStringLiteral("rgb(118,3,185)")},
        {QStringLiteral("FBE"), QStringLiteral("rgb(37,73,215)")},
        {QStringLiteral("COMPRESS"), QStringLiteral("rgb(91,20,235)")},
        {QStringLiteral("LIMIT"), QStringLiteral("rgb(134,1,2)")},
        {QStringLiteral("FIR"), QStringLiteral("rgb(0,140,30)")},
        {QStringLiteral("SIGNALGEN"), QStringLiteral("rgb(235,82,1)")},
        {QStringLiteral("EXPAND"), QStringLiteral("rgb(205,154,0)")},
        {QStringLiteral("CHAEC"), QStringLiteral("rgb(124,48,0)")},
        {QStringLiteral("DUCKER"), QStringLiteral("rgb(223,70,54)")},
    };
    return colours.value(kind);
}

QString delaySeconds(int maxNum, int sampleRate)
{
    if (sampleRate <= 0)
        return QStringLiteral("0");
    const float seconds = float(maxNum) / float(sampleRate);
    // Six digits hide the float rounding: 4800 samples at 48000 Hz print as "0.1".
    return QString::number(double(seconds), 'g', 6);
}

QString blockStyle(const QString &kind, bool bypass, double scale)
{
    const QString n = QString::number(int(5 * scale));
    // The style rule's closing brace is part of this text, so both variants below have to end with
    // it. The cast truncates: scale 1.5 gives 7 px.
    const QString padding = QStringLiteral("padding-left:") + n + QStringLiteral("px;padding-right: ") + n +
                            QStringLiteral("px;}");
    if (bypass)
        return QStringLiteral("QPushButton{background-color:rgb(71,71,81);color:rgb(130,130,130);border:1px "
                              "solid #555555;") +
               padding;
    return QStringLiteral("QPushButton{background-color:") + blockColour(kind) +
           QStringLiteral(";color:white;border:1px solid #555555;") + padding;
}

int field(const QString &objectName, int k)
{
    const QStringList parts = objectName.split(QLatin1Char(':'));
    if (k < 0 || k >= parts.size())
        return -1;
    bool ok = false;
    // For "input:3:name", k = 1 gives 3, while k = 0 gives -1 because "input" is no number.
    const int v = parts.at(k).toInt(&ok, 10);
    return ok && v >= 0 ? v : -1;
}

} // namespace DiagramNames

DiagramLock DiagramLock::of(int storedState)
{
    // Stored states 2 and 3 swap: 3 becomes code 2 and is transparent, 2 becomes code 3, which
    // only sets locked. Values outside 0 to 3 count as unlocked.
    static const int map[4] = {0, 1, 3, 2};
    DiagramLock l;
    l.code = storedState >= 0 && storedState <= 3 ? map[storedState] : 0;
    l.translucent = l.code == 1;
    l.raiseScrollers = l.code == 1;
    l.transparent = l.code == 2;
    l.locked = l.code != 0;
    return l;
}
