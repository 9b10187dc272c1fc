/*
 * Converts a compressor's settings to and from the configuration and builds the parameter object
 * for its messages. Both directions use the same five keys, so a renamed key has to change in the
 * writer and the reader together.
 */
#include "dsp/model/ccompressitem.h"

#include "dsp/model/dspjsonvalues.h"
#include "dsp/model/jsondom.h"
#include "dsp/model/jsontextwriter.h"

using namespace DspJson;

CCompressItem::CCompressItem()
    : CBaseItem(Compress)
{}

CBaseItem *CCompressItem::clone() const
{
    auto *copy = new CCompressItem;
    copy->copyParamsFrom(*this);
    return copy;
}

// Does nothing when the other block is not a compressor; link group and core are left alone in
// either case.
void CCompressItem::copyParamsFrom(const CBaseItem &other)
{
    if (const auto *o = dynamic_cast<const CCompressItem *>(&other)) {
        copyBypassFrom(*o);
        m_p = o->m_p;
    }
}

QString CCompressItem::toString() const
{
    return headText() + QStringLiteral(", threshold=") + floatText(m_p.trigDb) + QStringLiteral(", knee=") +
           intText(m_p.kneeDb) + QStringLiteral(", ratio=") + floatText(m_p.ratio) +
           QStringLiteral(", attackMs=") + intText(m_p.attackMs) + QStringLiteral(", releaseMs=") +
           intText(m_p.releaseMs);
}

void CCompressItem::writeConfigParams(JsonTextWriter &w) const
{
    w.intField("attackMs", m_p.attackMs);
    w.intField("kneeDb", m_p.kneeDb);
    w.floatField("ratio", m_p.ratio);
    w.intField("releaseMs", m_p.releaseMs);
    w.floatField("trigDb", m_p.trigDb);
}

void CCompressItem::readConfigParams(const JsonRef &obj)
{
    m_p.trigDb = toFloat(obj.value(QLatin1String("trigDb")));
    m_p.attackMs = toInt(obj.value(QLatin1String("attackMs")));
    m_p.releaseMs = toInt(obj.value(QLatin1String("releaseMs")));
    m_p.kneeDb = toInt(obj.value(QLatin1String("kneeDb")));
    m_p.ratio = toFloat(obj.value(QLatin1String("ratio")));
}

QJsonObject CCompressItem::messageParams(bool)
{
    QJsonObject obj = configParamsObject();
    // insert replaces the value the configuration wrote. A stored knee of 6 goes out as "0" both
    // in the request and in the copied block, while m_p.kneeDb stays 6 for the configuration and
    // the log.
    obj.insert(QStringLiteral("kneeDb"), QStringLiteral("0"));
    return obj;
}
