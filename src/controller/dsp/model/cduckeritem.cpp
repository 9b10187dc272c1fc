/*
 * Implements the ducker block's copying, debug text and JSON. All of it works on the single
 * parameter struct m_p: writeConfigParams puts its six fields into the configuration text and
 * readConfigParams takes them back under the same keys. The device message reuses the
 * configuration's parameters without changes.
 */
#include "dsp/model/cduckeritem.h"

#include "dsp/model/dspjsonvalues.h"
#include "dsp/model/jsondom.h"
#include "dsp/model/jsontextwriter.h"

using namespace DspJson;

CDuckerItem::CDuckerItem()
    : CBaseItem(Ducker)
{}

CBaseItem *CDuckerItem::clone() const
{
    auto *copy = new CDuckerItem;
    copy->copyParamsFrom(*this);
    return copy;
}

// An item of another kind fails the cast and leaves this block untouched, bypass included.
void CDuckerItem::copyParamsFrom(const CBaseItem &other)
{
    if (const auto *o = dynamic_cast<const CDuckerItem *>(&other)) {
        copyBypassFrom(*o);
        m_p = o->m_p;
    }
}

QString CDuckerItem::toString() const
{
    return headText() + QStringLiteral(", trigDb=") + floatText(m_p.trigDb) + QStringLiteral(", duckDb=") +
           floatText(m_p.duckDb) + QStringLiteral(", attackMs=") + intText(m_p.attackMs) +
           QStringLiteral(", releaseMs=") + intText(m_p.releaseMs) + QStringLiteral(", holdMs=") +
           intText(m_p.holdMs) + QStringLiteral(", refCh=") + intText(m_p.refCh);
}

// The keys go out in alphabetical order, which is also the order QJsonObject keeps; a new field
// belongs at its sorted place.
void CDuckerItem::writeConfigParams(JsonTextWriter &w) const
{
    w.intField("attackMs", m_p.attackMs);
    w.floatField("duckDb", m_p.duckDb);
    w.intField("holdMs", m_p.holdMs);
    w.intField("refCh", m_p.refCh);
    w.intField("releaseMs", m_p.releaseMs);
    w.floatField("trigDb", m_p.trigDb);
}

// Each field is overwritten with whatever the conversion returns, so earlier values and the
// struct's defaults do not survive a read.
void CDuckerItem::readConfigParams(const JsonRef &obj)
{
    m_p.trigDb = toFloat(obj.value(QLatin1String("trigDb")));
    m_p.duckDb = toFloat(obj.value(QLatin1String("duckDb")));
    m_p.attackMs = toInt(obj.value(QLatin1String("attackMs")));
    m_p.releaseMs = toInt(obj.value(QLatin1String("releaseMs")));
    m_p.holdMs = toInt(obj.value(QLatin1String("holdMs")));
    m_p.refCh = toInt(obj.value(QLatin1String("refCh")));
}

QJsonObject CDuckerItem::messageParams(bool)
{
    return configParamsObject();
}
