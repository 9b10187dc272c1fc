#include "dsp/model/cfiritem.h"

#include "dsp/model/dspglobals.h"
#include "dsp/model/dspjsonvalues.h"
#include "dsp/model/jsondom.h"
#include "dsp/model/jsontextwriter.h"

#include <QJsonDocument>

using namespace DspJson;

namespace {

// The open edge of the low-pass and high-pass types, one above the custom type's 20000.
constexpr char kOpenEdge[] = "20001";
// The low-pass type reads back its low edge as this.
constexpr float kLowPassLowEdge = 19.6f;

} // namespace

CFirItem::CFirItem()
    : CBaseItem(Fir)
{}

CBaseItem *CFirItem::clone() const
{
    auto *copy = new CFirItem;
    copy->copyParamsFrom(*this);
    return copy;
}

void CFirItem::copyParamsFrom(const CBaseItem &other)
{
    if (const auto *o = dynamic_cast<const CFirItem *>(&other)) {
        copyBypassFrom(*o);
        m_p = o->m_p;
    }
}

QString CFirItem::toString() const
{
    return headText() + QStringLiteral(", firType=") + intText(m_p.firType) + QStringLiteral(", winType=") +
           intText(m_p.winType) + QStringLiteral(", attDb=") + intText(m_p.attDb) +
           QStringLiteral(", taps=") + intText(m_p.taps) + QStringLiteral(", maxTaps=") +
           intText(m_p.maxTaps) + QStringLiteral(", hpfreq=") + floatText(m_p.freq0) +
           QStringLiteral(", lpfreq=") + floatText(m_p.freq1) + QStringLiteral(", strParam=") + m_p.coef;
}

QByteArray CFirItem::coefArrayText() const
{
    JsonDom dom;
    if (m_p.coef.isEmpty() || !dom.parse(m_p.coef.toUtf8()) || !dom.root().isArray())
        return QByteArrayLiteral("[]");
    return dom.root().compactText();
}

QJsonArray CFirItem::coefArray() const
{
    if (m_p.coef.isEmpty())
        return QJsonArray();
    const QJsonDocument doc = QJsonDocument::fromJson(m_p.coef.toUtf8());
    return doc.isArray() ? doc.array() : QJsonArray();
}

void CFirItem::writeConfigParams(JsonTextWriter &w) const
{
    w.key("arr");
    w.raw(coefArrayText());
    w.intField("attDb", m_p.attDb);
    w.intField("firType", m_p.firType);
    switch (m_p.firType) {
    case LowPass:
        w.floatField("freq0", m_p.freq1);
        w.key("freq1");
        w.asciiString(kOpenEdge);
        break;
    case HighPass:
        w.floatField("freq0", m_p.freq0);
        w.key("freq1");
        w.asciiString(kOpenEdge);
        break;
    case BandPass:
        w.floatField("freq0", m_p.freq0);
        w.floatField("freq1", m_p.freq1);
        break;
    default:
        w.key("freq0");
        w.asciiString("20");
        w.key("freq1");
        w.asciiString("20000");
        break;
    }
    w.intField("maxTaps", m_p.maxTaps);
    w.intField("taps", m_p.taps);
    w.intField("winType", m_p.winType);
}

void CFirItem::readConfigParams(const JsonRef &obj)
{
    m_p.maxTaps = toInt(obj.value(QLatin1String("maxTaps")));
    m_p.firType = toInt(obj.value(QLatin1String("firType")));
    // Devices treat a type they do not know as a band-pass; so does the block, which then
    // reads both edges.
    if (m_p.firType < LowPass || m_p.firType > Custom) {
        qCWarning(lcDspModel) << "FIR block: unknown firType read as band-pass:" << m_p.firType;
        m_p.firType = BandPass;
    }
    if (m_p.firType == Custom) {
        // Window, attenuation and edges do not apply; they keep the block's defaults.
        const JsonRef arr = obj.value(QLatin1String("arr"));
        m_p.taps = arr.size();
        m_p.coef = arr.isArray() ? QString::fromUtf8(arr.compactText()) : QStringLiteral("[]");
        return;
    }
    // A window or attenuation the editor lacks stays as the device holds it; the editor shows the
    // nearest entry and the plot draws with it.
    m_p.winType = toInt(obj.value(QLatin1String("winType")));
    m_p.attDb = toInt(obj.value(QLatin1String("attDb")));
    m_p.taps = toInt(obj.value(QLatin1String("taps")));
    const float f0 = toFloat(obj.value(QLatin1String("freq0")));
    switch (m_p.firType) {
    case LowPass:
        m_p.freq0 = kLowPassLowEdge;
        m_p.freq1 = f0;
        break;
    case HighPass:
        m_p.freq0 = f0;
        m_p.freq1 = 20001.0f;
        break;
    default:
        m_p.freq0 = f0;
        m_p.freq1 = toFloat(obj.value(QLatin1String("freq1")));
        break;
    }
}

QJsonObject CFirItem::messageParams(bool)
{
    const QJsonArray arr = coefArray();
    QJsonObject obj;
    obj.insert(QStringLiteral("arr"), arr);
    obj.insert(QStringLiteral("attDb"), intText(m_p.attDb));
    obj.insert(QStringLiteral("firType"), intText(m_p.firType));
    if (m_p.firType == LowPass) {
        obj.insert(QStringLiteral("freq0"), floatText(m_p.freq1));
        obj.insert(QStringLiteral("freq1"), QLatin1String(kOpenEdge));
    } else if (m_p.firType == HighPass) {
        obj.insert(QStringLiteral("freq0"), floatText(m_p.freq0));
        obj.insert(QStringLiteral("freq1"), QLatin1String(kOpenEdge));
    } else {
        // The device wants the high edge strictly above the low one; the block keeps the raise.
        // It is taken from the low edge, so a high edge far below it ends above it too.
        if (static_cast<double>(m_p.freq0) + 0.01 >= static_cast<double>(m_p.freq1))
            m_p.freq1 = static_cast<float>(static_cast<double>(m_p.freq0) + 0.1);
        obj.insert(QStringLiteral("freq0"), floatText(m_p.freq0));
        obj.insert(QStringLiteral("freq1"), floatText(m_p.freq1));
    }
    obj.insert(QStringLiteral("maxTaps"), intText(m_p.maxTaps));
    obj.insert(QStringLiteral("taps"), intText(m_p.firType == Custom ? arr.size() : m_p.taps));
    obj.insert(QStringLiteral("winType"), intText(m_p.winType));
    return obj;
}
