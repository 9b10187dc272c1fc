/*
 * Copies, prints and converts to and from JSON the one setting of a limiter block. The "limitDb"
 * key must be spelt alike in the writer and the reader.
 */
#include "dsp/model/climititem.h"

#include "dsp/model/dspjsonvalues.h"
#include "dsp/model/jsondom.h"
#include "dsp/model/jsontextwriter.h"

using namespace DspJson;

CLimitItem::CLimitItem()
    : CBaseItem(Limit)
{}

CBaseItem *CLimitItem::clone() const
{
    auto *copy = new CLimitItem;
    copy->copyParamsFrom(*this);
    return copy;
}

// Does nothing when other is of a different kind; otherwise bypass and limit are taken over
// together.
void CLimitItem::copyParamsFrom(const CBaseItem &other)
{
    if (const auto *o = dynamic_cast<const CLimitItem *>(&other)) {
        copyBypassFrom(*o);
        m_limitDb = o->m_limitDb;
    }
}

QString CLimitItem::toString() const
{
    return headText() + QStringLiteral(", limit=") + floatText(m_limitDb);
}

void CLimitItem::writeConfigParams(JsonTextWriter &w) const
{
    w.floatField("limitDb", m_limitDb);
}

void CLimitItem::readConfigParams(const JsonRef &obj)
{
    m_limitDb = toFloat(obj.value(QLatin1String("limitDb")));
}

QJsonObject CLimitItem::messageParams(bool)
{
    return configParamsObject();
}
