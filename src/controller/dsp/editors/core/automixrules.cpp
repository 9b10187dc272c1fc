/*
 * Holds the automixer editor's logic: it names inputs, maps dB values to slider positions, writes
 * the node as a request object, sorts replies by kind and keeps the channel selection. Selection
 * carries the state. Its limits have to be set before load, which drops channels beyond the total;
 * the toggles then edit the ordered list, and apply turns it into one word per slot. Words are
 * kept by channel number, apart from the list, so reordering or deselecting does not lose them.
 */
#include "dsp/editors/core/automixrules.h"

#include "dsp/model/automixmask.h"
#include "dsp/model/automixnodedata.h"
#include "dsp/model/dspjsonvalues.h"
#include "truncint.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

using namespace DspJson;

namespace AutomixRules {

// Takes the ranges in order, so a later test relies on the earlier ones having failed. With 8
// analog inputs, 4 network inputs and chNumIn 16, channel 9 takes network name 1, channel 12 is
// "USB-1" and channel 16 is "AutoMixer-1".
QString channelName(int ch, const InputCounts &c, const QStringList &analogNames,
                    const QStringList &networkNames)
{
    if (ch < 0)
        return QString();
    if (ch < c.analog) {
        if (ch < analogNames.size())
            return analogNames.at(ch);
        qDebug() << "AutomixRules analog input without a name" << ch;
        return QStringLiteral("IN-") + QString::number(ch + 1);
    }
    if (ch < c.analog + c.network) {
        const int n = ch - c.analog;
        if (n < networkNames.size())
            return networkNames.at(n);
        qDebug() << "AutomixRules network input without a name" << ch;
        return QStringLiteral("NET-") + QString::number(n + 1);
    }
    if (ch < c.chNumIn)
        return QStringLiteral("USB-") + QString::number(ch - c.analog - c.network + 1);
    if (ch < c.total())
        return QStringLiteral("AutoMixer-") + QString::number(ch - c.chNumIn + 1);
    qDebug() << "AutomixRules input number beyond the inputs" << ch;
    return QStringLiteral("CH-") + QString::number(ch + 1);
}

// Position 0 is -100 dB and 1000 is 0 dB. The arithmetic stays in float because its rounding
// absorbs the error of a stored value: -60.7 times 10 rounds to -607 and lands on 393, where
// double precision would leave 392.99999 and cut to 392.
int duckDbToSlider(float db)
{
    return truncToInt(double(db * 10.0f + 1000.0f));
}

float sliderToDuckDb(int value)
{
    return float(value) / 10.0f - 100.0f;
}

// This scale starts at -70 dB, so -20.5 dB is position 495; sliderToDecayDb has to use the same
// offset.
int decayDbToSlider(float db)
{
    return truncToInt(double(db * 10.0f + 700.0f));
}

float sliderToDecayDb(int value)
{
    return float(value) / 10.0f - 70.0f;
}

int trigDbToSlider(float db)
{
    return truncToInt(double(db * 10.0f + 1000.0f));
}

float sliderToTrigDb(int value)
{
    return float(value) / 10.0f - 100.0f;
}

// A load of exactly 90 still passes, and index 0 passes at whatever load.
bool refuseMode(int index, int loadAverage)
{
    return index > 0 && loadAverage > 90;
}

QJsonObject nodeObject(const AutomixNodeData &node)
{
    QJsonArray masks;
    for (qint64 m : node.getMaskList())
        masks.append(intText(m));
    QJsonObject obj;
    obj.insert(QStringLiteral("attackMs"), intText(node.getAttackMs()));
    obj.insert(QStringLiteral("chNumLimit"), intText(node.getChNumLimit()));
    obj.insert(QStringLiteral("decayDb"), floatText(node.getDecayDb()));
    obj.insert(QStringLiteral("duckAttackMs"), intText(node.getDuckAttackMs()));
    obj.insert(QStringLiteral("duckDb"), floatText(node.getDuckDb()));
    obj.insert(QStringLiteral("duckReleaseMs"), intText(node.getDuckReleaseMs()));
    obj.insert(QStringLiteral("holdMs"), intText(node.getHoldMs()));
    obj.insert(QStringLiteral("leaveLastOn"), boolText(node.isLeaveLastOn()));
    obj.insert(QStringLiteral("maskArr"), masks);
    obj.insert(QStringLiteral("mode"), intText(node.getMode()));
    obj.insert(QStringLiteral("nomAttenuate"), boolText(node.isNomAttenuate()));
    obj.insert(QStringLiteral("releaseMs"), intText(node.getReleaseMs()));
    obj.insert(QStringLiteral("slope"), floatText(node.getSlope()));
    obj.insert(QStringLiteral("trigDb"), floatText(node.getTrigDb()));
    return obj;
}

Reply readReply(const QString &text, const QString &blockFlag)
{
    Reply r;
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    const QJsonValue flag = o.value(QLatin1String("blockFlag"));
    // The string test matters for an empty blockFlag: a reply without the field would otherwise
    // compare equal to it.
    if (!flag.isString() || flag.toString() != blockFlag)
        return r;
    if (DspJson::text(o.value(QLatin1String("result"))) != QLatin1String("succ")) {
        r.kind = Reply::Failed;
        return r;
    }
    const QString ops = DspJson::text(o.value(QLatin1String("ops")));
    if (ops == QLatin1String("getAutomixActive"))
        r.kind = Reply::Active;
    else if (ops == QLatin1String("getAutomixVolumeDbPost"))
        r.kind = Reply::Level;
    else
        r.kind = Reply::Other;
    if (r.kind == Reply::Active || r.kind == Reply::Level) {
        // Numbers are accepted beside texts, and an element of another kind becomes "0", so
        // positions in values still match those in "arr".
        for (const QJsonValue &v : o.value(QLatin1String("arr")).toArray())
            r.values.append(v.isString() ? v.toString() : QString::number(v.toDouble()));
    }
    return r;
}

// Call this before load: with the initial total of 0, load would drop the real channels. A
// selection already held is not trimmed.
void Selection::setLimits(int maxChNum, int total)
{
    m_maxChNum = qMax(0, maxChNum);
    m_total = qMax(0, total);
}

void Selection::load(const QList<qint64> &masks)
{
    m_selected.clear();
    m_masks.clear();
    for (qint64 word : masks) {
        const int ch = automixMaskChannel(word);
        qDebug() << "maskArr get chId " << ch;
        if (ch >= m_total && ch < kAutomixEmptyChannel) {
            // No input of this device has that number: the slot shows and sends as empty.
            qDebug() << "AutomixRules slot of channel" << ch << "beyond the" << m_total << "inputs dropped";
            continue;
        }
        // The first word of a repeated channel wins. Empty slots close up, so channel 5, empty,
        // channel 2 loads as the list 5, 2.
        if (ch < kAutomixEmptyChannel && !m_selected.contains(ch)) {
            m_selected.append(ch);
            m_masks.insert(ch, word);
        }
    }
}

QList<qint64> Selection::apply(int slotCount)
{
    QList<qint64> words;
    for (int i = 0; i < slotCount; ++i) {
        if (i >= m_selected.size()) {
            words.append(kAutomixEmptySlotMask);
            continue;
        }
        const int ch = m_selected.at(i);
        // -1 marks a channel without a kept word, which then gets the default. Words outlive
        // deselection until the next load, so a channel chosen again gets its old word back.
        const qint64 kept = m_masks.value(ch, -1);
        const qint64 word = kept != -1 ? kept : automixDefaultMask(ch);
        // Storing the word makes maskOf report what was sent, defaults included.
        m_masks.insert(ch, word);
        words.append(word);
    }
    return words;
}

bool Selection::toggle(int ch, bool checked)
{
    if (!checked) {
        m_selected.removeOne(ch);
        return true;
    }
    // Tested before the list is touched, so a refused click leaves the selection as it was.
    if (isFull())
        return false;
    if (!m_selected.removeOne(ch))
        m_selected.append(ch);
    return true;
}

bool Selection::toggleRow(int first, int end)
{
    if (end <= first)
        return true;
    // The last channel alone decides: a row with just that one chosen is cleared, not filled.
    if (m_selected.contains(end - 1)) {
        for (int ch = first; ch < end; ++ch)
            m_selected.removeOne(ch);
        return true;
    }
    // Channels added before the slots run out stay chosen. With 8 slots and nothing selected, the
    // row 0 to 16 takes channels 0 to 7 and then returns false.
    for (int ch = first; ch < end; ++ch) {
        if (m_selected.contains(ch))
            continue;
        if (isFull())
            return false;
        m_selected.append(ch);
    }
    return true;
}

// Changes the slot order that apply writes; the words follow, being keyed by channel.
void Selection::sort()
{
    std::sort(m_selected.begin(), m_selected.end());
}

// Rounds up: 128 inputs need 1 page, 130 need 2, and 0 need none.
int Selection::pageCount() const
{
    return (m_total + kPerPage - 1) / kPerPage;
}

// Counts from 1 for display: page 1 of 130 inputs reads "129-130".
QString Selection::pageText(int page) const
{
    return QString::number(kPerPage * page + 1) + QLatin1Char('-') +
           QString::number(qMin(m_total, kPerPage * (page + 1)));
}

int Selection::channelAt(int page, int button) const
{
    const int ch = kPerPage * page + button;
    return ch < m_total ? ch : -1;
}

bool Selection::rowVisible(int page, int row) const
{
    return rowFirst(page, row) < m_total;
}

} // namespace AutomixRules
