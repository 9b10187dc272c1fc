/*
 * Copies, prints and converts to and from JSON the settings of a high-pass or low-pass block.
 * Writer and reader must agree on the four keys, and requests carry whatever configParamsObject()
 * returns.
 */
#include "dsp/model/chlpfitem.h"

#include "dsp/model/dspjsonvalues.h"
#include "dsp/model/jsondom.h"
#include "dsp/model/jsontextwriter.h"

using namespace DspJson;

CHlpfItem::CHlpfItem()
    : CBaseItem(Hlpf)
{}

CBaseItem *CHlpfItem::clone() const
{
    auto *copy = new CHlpfItem;
    copy->copyParamsFrom(*this);
    return copy;
}

// An item of another kind fails the cast and leaves this one as it was, bypass included.
void CHlpfItem::copyParamsFrom(const CBaseItem &other)
{
    if (const auto *o = dynamic_cast<const CHlpfItem *>(&other)) {
        copyBypassFrom(*o);
        m_p = o->m_p;
    }
}

QString CHlpfItem::toString() const
{
    return headText() + QStringLiteral(", isHpf=") + boolText(m_p.isHpf) + QStringLiteral(", slopeType=") +
           intText(m_p.slopeType) + QStringLiteral(", slopeOrder=") + intText(m_p.order) +
           QStringLiteral(", freq=") + floatText(m_p.freq0);
}

void CHlpfItem::writeConfigParams(JsonTextWriter &w) const
{
    w.floatField("freq0", m_p.freq0);
    w.boolField("isHpf", m_p.isHpf);
    w.intField("order", m_p.order);
    w.intField("type", m_p.slopeType);
}

// Each field is assigned, so a key absent from obj does not keep the earlier value.
void CHlpfItem::readConfigParams(const JsonRef &obj)
{
    m_p.freq0 = toFloat(obj.value(QLatin1String("freq0")));
    m_p.slopeType = toInt(obj.value(QLatin1String("type")));
    m_p.order = toInt(obj.value(QLatin1String("order")));
    m_p.isHpf = boolNum(obj.value(QLatin1String("isHpf")));
}

QJsonObject CHlpfItem::messageParams(bool)
{
    return configParamsObject();
}
