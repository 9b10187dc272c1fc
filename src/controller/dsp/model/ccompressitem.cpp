#include "dsp/model/ccompressitem.h"

#include "dsp/model/dspjsonvalues.h"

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

void CCompressItem::writeConfigParams(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("attackMs"), intText(m_p.attackMs));
    obj.insert(QStringLiteral("kneeDb"), intText(m_p.kneeDb));
    obj.insert(QStringLiteral("ratio"), floatText(m_p.ratio));
    obj.insert(QStringLiteral("releaseMs"), intText(m_p.releaseMs));
    obj.insert(QStringLiteral("trigDb"), floatText(m_p.trigDb));
}

void CCompressItem::readConfigParams(const QJsonObject &obj)
{
    m_p.trigDb = toFloat(obj.value(QLatin1String("trigDb")));
    m_p.attackMs = toInt(obj.value(QLatin1String("attackMs")));
    m_p.releaseMs = toInt(obj.value(QLatin1String("releaseMs")));
    m_p.kneeDb = toInt(obj.value(QLatin1String("kneeDb")));
    m_p.ratio = toFloat(obj.value(QLatin1String("ratio")));
}

QJsonObject CCompressItem::messageParams(bool)
{
    QJsonObject obj;
    writeConfigParams(obj);
    obj.insert(QStringLiteral("kneeDb"), QStringLiteral("0"));
    return obj;
}
