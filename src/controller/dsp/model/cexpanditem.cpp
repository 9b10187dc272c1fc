/*
 * Implements the expander block's copying, debug text and JSON over one parameter struct. The
 * configuration text and the device message part ways in one value: the configuration writes the
 * stored knee, while the message replaces it.
 */
#include "dsp/model/cexpanditem.h"

#include "dsp/model/dspjsonvalues.h"
#include "dsp/model/jsondom.h"
#include "dsp/model/jsontextwriter.h"

using namespace DspJson;

CExpandItem::CExpandItem()
    : CBaseItem(Expand)
{}

CBaseItem *CExpandItem::clone() const
{
    auto *copy = new CExpandItem;
    copy->copyParamsFrom(*this);
    return copy;
}

// The cast guards against items of another kind, which change nothing here; clone relies on this
// method for bypass and parameters alike.
void CExpandItem::copyParamsFrom(const CBaseItem &other)
{
    if (const auto *o = dynamic_cast<const CExpandItem *>(&other)) {
        copyBypassFrom(*o);
        m_p = o->m_p;
    }
}

QString CExpandItem::toString() const
{
    return headText() + QStringLiteral(", trigger=") + floatText(m_p.trigDb) + QStringLiteral(", ratio=") +
           floatText(m_p.ratio) + QStringLiteral(", knee=") + floatText(m_p.kneeDb) +
           QStringLiteral(", attackMs=") + intText(m_p.attackMs) + QStringLiteral(", releaseMs=") +
           intText(m_p.releaseMs);
}

void CExpandItem::writeConfigParams(JsonTextWriter &w) const
{
    w.intField("attackMs", m_p.attackMs);
    w.floatField("kneeDb", m_p.kneeDb);
    w.floatField("ratio", m_p.ratio);
    w.intField("releaseMs", m_p.releaseMs);
    w.floatField("trigDb", m_p.trigDb);
}

void CExpandItem::readConfigParams(const JsonRef &obj)
{
    m_p.kneeDb = toFloat(obj.value(QLatin1String("kneeDb")));
    m_p.trigDb = toFloat(obj.value(QLatin1String("trigDb")));
    m_p.ratio = toFloat(obj.value(QLatin1String("ratio")));
    m_p.attackMs = toInt(obj.value(QLatin1String("attackMs")));
    m_p.releaseMs = toInt(obj.value(QLatin1String("releaseMs")));
}

QJsonObject CExpandItem::messageParams(bool)
{
    QJsonObject obj = configParamsObject();
    // Inserting under an existing key replaces its value. A stored knee of 6 goes out as the text
    // "0" here, while m_p keeps 6 for the configuration and toString.
    obj.insert(QStringLiteral("kneeDb"), QStringLiteral("0"));
    return obj;
}
