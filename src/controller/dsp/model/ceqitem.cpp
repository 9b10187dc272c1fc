/*
 * Implements one EQ band: its copying, debug text and the four values it contributes to its
 * block's JSON. The bypass is left out of the band's JSON, so whoever writes or reads a band must
 * handle it separately.
 */
#include "dsp/model/ceqitem.h"

#include "dsp/model/dspjsonvalues.h"
#include "dsp/model/jsondom.h"
#include "dsp/model/jsontextwriter.h"

using namespace DspJson;

CEqItem::CEqItem()
    : CBaseItem(Eq)
{
    // A new band starts active, whatever state the base constructor left.
    setBypass(false);
}

CBaseItem *CEqItem::clone() const
{
    auto *copy = new CEqItem;
    copy->copyParamsFrom(*this);
    // Puts the copied Q through the lower limit again, because copyParamsFrom and setParamFloat4
    // store it as it is. A band holding 0.01 therefore yields a clone with 0.017.
    copy->setQBwS(m_p.qBwS);
    return copy;
}

void CEqItem::copyParamsFrom(const CBaseItem &other)
{
    if (const auto *o = dynamic_cast<const CEqItem *>(&other)) {
        copyBypassFrom(*o);
        m_p = o->m_p;
    }
}

QString CEqItem::toString() const
{
    return QStringLiteral("isBypass=") + boolText(isBypass()) + QStringLiteral(", eqType=") +
           intText(m_p.eqType) + QStringLiteral(", gain=") + floatText(m_p.dbGain) +
           QStringLiteral(", freq=") + floatText(m_p.freq0) + QStringLiteral(", width=") +
           floatText(m_p.qBwS);
}

QString CEqItem::toJson(int)
{
    return QString();
}

QString CEqItem::makeSetBorderProcMsg(int, int, int, const QString &, int)
{
    return QString();
}

void CEqItem::setQBwS(float q)
{
    // A NaN compares false and is stored unchanged.
    m_p.qBwS = static_cast<double>(q) < 0.017 ? 0.017f : q;
}

void CEqItem::writeConfigParams(JsonTextWriter &w) const
{
    w.floatField("dbGain", m_p.dbGain);
    w.floatField("freq0", m_p.freq0);
    w.floatField("qBwS", m_p.qBwS);
    w.intField("type", m_p.eqType);
}

void CEqItem::readConfigParams(const JsonRef &obj)
{
    m_p.eqType = toInt(obj.value(QLatin1String("type")));
    m_p.freq0 = toFloat(obj.value(QLatin1String("freq0")));
    m_p.dbGain = toFloat(obj.value(QLatin1String("dbGain")));
    // Read through the setter so that a Q from a text obeys the lower limit; the other three
    // values are stored as converted.
    setQBwS(toFloat(obj.value(QLatin1String("qBwS"))));
}

QJsonObject CEqItem::messageParams(bool)
{
    return configParamsObject();
}
