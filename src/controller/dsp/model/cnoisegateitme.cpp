/*
 * Copies, prints and converts to and from JSON the settings of a noise gate block. The threshold
 * is printed under another word than its JSON key "trigDb", so the text of toString() cannot serve
 * as a guide to the format.
 */
#include "dsp/model/cnoisegateitme.h"

#include "dsp/model/dspjsonvalues.h"
#include "dsp/model/jsondom.h"
#include "dsp/model/jsontextwriter.h"

using namespace DspJson;

CNoisegateItme::CNoisegateItme()
    : CBaseItem(NoiseGate)
{}

CBaseItem *CNoisegateItme::clone() const
{
    auto *copy = new CNoisegateItme;
    copy->copyParamsFrom(*this);
    return copy;
}

// An item of another kind leaves this one unchanged.
void CNoisegateItme::copyParamsFrom(const CBaseItem &other)
{
    if (const auto *o = dynamic_cast<const CNoisegateItme *>(&other)) {
        copyBypassFrom(*o);
        m_p = o->m_p;
    }
}

QString CNoisegateItme::toString() const
{
    return headText() + QStringLiteral(", threshold=") + floatText(m_p.trigDb) + QStringLiteral(", openMs=") +
           intText(m_p.openMs) + QStringLiteral(", closeMs=") + intText(m_p.closeMs);
}

void CNoisegateItme::writeConfigParams(JsonTextWriter &w) const
{
    w.intField("closeMs", m_p.closeMs);
    w.intField("openMs", m_p.openMs);
    w.floatField("trigDb", m_p.trigDb);
}

// Assigns all three fields, so a key absent from obj does not keep the earlier value.
void CNoisegateItme::readConfigParams(const JsonRef &obj)
{
    m_p.openMs = toInt(obj.value(QLatin1String("openMs")));
    m_p.closeMs = toInt(obj.value(QLatin1String("closeMs")));
    m_p.trigDb = toFloat(obj.value(QLatin1String("trigDb")));
}

QJsonObject CNoisegateItme::messageParams(bool)
{
    return configParamsObject();
}
