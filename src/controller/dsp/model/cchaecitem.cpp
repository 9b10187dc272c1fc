/*
 * Stores the echo cancellation settings of one channel and converts them to and from the
 * configuration, the device request and the copied block. The far-end flag is kept as farInput but
 * written inverted as farFromOut, so each reader and writer here has to flip it.
 */
#include "dsp/model/cchaecitem.h"

#include "dsp/model/dspjsonvalues.h"
#include "dsp/model/jsondom.h"
#include "dsp/model/jsontextwriter.h"

using namespace DspJson;

CChAecItem::CChAecItem()
    : CBaseItem(ChAec)
{}

CBaseItem *CChAecItem::clone() const
{
    auto *copy = new CChAecItem;
    copy->copyParamsFrom(*this);
    return copy;
}

// A block of another class changes nothing, not even the bypass. The struct assignment covers the
// whole of Params, so a field added there is copied without an edit here.
void CChAecItem::copyParamsFrom(const CBaseItem &other)
{
    if (const auto *o = dynamic_cast<const CChAecItem *>(&other)) {
        copyBypassFrom(*o);
        m_p = o->m_p;
    }
}

// The log labels differ from the JSON keys: remoteChId is farCh, and isInput is farInput without
// the inversion.
QString CChAecItem::toString() const
{
    return headText() + QStringLiteral(", hasAec=") + boolText(m_p.hasAec) + QStringLiteral(", aecLev=") +
           intText(m_p.aecLevel) + QStringLiteral(", hasAgc=") + boolText(m_p.hasAgc) +
           QStringLiteral(", hasAns=") + boolText(m_p.hasAns) + QStringLiteral(", ansLev=") +
           intText(m_p.ansLevel) + QStringLiteral(", remoteChId=") + intText(m_p.farCh) +
           QStringLiteral(", isInput=") + boolText(m_p.farInput) + QStringLiteral(", banMask=") +
           intText(m_p.banMask);
}

QString CChAecItem::farFromOutText() const
{
    return boolText(!m_p.farInput);
}

void CChAecItem::writeConfigParams(JsonTextWriter &w) const
{
    w.intField("aecLevel", m_p.aecLevel);
    w.intField("ansLevel", m_p.ansLevel);
    w.intField("banMask", m_p.banMask);
    w.intField("farCh", m_p.farCh);
    w.boolField("farFromOut", !m_p.farInput);
    w.boolField("hasAec", m_p.hasAec);
    w.boolField("hasAgc", m_p.hasAgc);
    w.boolField("hasAns", m_p.hasAns);
}

void CChAecItem::readConfigParams(const JsonRef &obj)
{
    m_p.hasAec = boolExact(obj.value(QLatin1String("hasAec")));
    m_p.hasAgc = boolExact(obj.value(QLatin1String("hasAgc")));
    m_p.hasAns = boolExact(obj.value(QLatin1String("hasAns")));
    m_p.aecLevel = toInt(obj.value(QLatin1String("aecLevel")));
    m_p.ansLevel = toInt(obj.value(QLatin1String("ansLevel")));
    m_p.banMask = toIntAutoBase(obj.value(QLatin1String("banMask")));
    // Only the exact text "0" selects an input as far end; with any other text farInput becomes
    // false, meaning an output.
    m_p.farInput = text(obj.value(QLatin1String("farFromOut"))) == QLatin1String("0");
    m_p.farCh = toInt(obj.value(QLatin1String("farCh")));
}

// A request keeps farCh and farFromOut inside "obj"; for the copied block they are taken out here
// and toJson gets them back one level higher through addJsonExtras.
QJsonObject CChAecItem::messageParams(bool forRequest)
{
    QJsonObject obj = configParamsObject();
    if (!forRequest) {
        // The copied block carries the far end beside "obj" (addJsonExtras).
        obj.remove(QLatin1String("farCh"));
        obj.remove(QLatin1String("farFromOut"));
    }
    return obj;
}

void CChAecItem::addJsonExtras(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("farCh"), intText(m_p.farCh));
    obj.insert(QStringLiteral("farFromOut"), farFromOutText());
}
