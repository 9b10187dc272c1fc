/*
 * Implements a block with a single integer parameter, carried through copying, debug text and
 * JSON; the device message uses the configuration's parameters as they are.
 */
#include "dsp/model/cfbeitem.h"

#include "dsp/model/dspjsonvalues.h"
#include "dsp/model/jsondom.h"
#include "dsp/model/jsontextwriter.h"

using namespace DspJson;

CFbeItem::CFbeItem()
    : CBaseItem(Fbe)
{}

CBaseItem *CFbeItem::clone() const
{
    auto *copy = new CFbeItem;
    copy->copyParamsFrom(*this);
    return copy;
}

void CFbeItem::copyParamsFrom(const CBaseItem &other)
{
    if (const auto *o = dynamic_cast<const CFbeItem *>(&other)) {
        copyBypassFrom(*o);
        m_freqShift = o->m_freqShift;
    }
}

QString CFbeItem::toString() const
{
    // The debug text calls the value level, while the JSON key is freqShift.
    return headText() + QStringLiteral(", level=") + intText(m_freqShift);
}

void CFbeItem::writeConfigParams(JsonTextWriter &w) const
{
    w.intField("freqShift", m_freqShift);
}

void CFbeItem::readConfigParams(const JsonRef &obj)
{
    // Stored as converted, with no check against the levels the editor offers.
    m_freqShift = toInt(obj.value(QLatin1String("freqShift")));
}

QJsonObject CFbeItem::messageParams(bool)
{
    return configParamsObject();
}
