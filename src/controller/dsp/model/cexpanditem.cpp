#include "dsp/model/cexpanditem.h"

#include "dsp/model/dspjsonvalues.h"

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

void CExpandItem::writeConfigParams(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("attackMs"), intText(m_p.attackMs));
    obj.insert(QStringLiteral("kneeDb"), floatText(m_p.kneeDb));
    obj.insert(QStringLiteral("ratio"), floatText(m_p.ratio));
    obj.insert(QStringLiteral("releaseMs"), intText(m_p.releaseMs));
    obj.insert(QStringLiteral("trigDb"), floatText(m_p.trigDb));
}

void CExpandItem::readConfigParams(const QJsonObject &obj)
{
    m_p.kneeDb = toFloat(obj.value(QLatin1String("kneeDb")));
    m_p.trigDb = toFloat(obj.value(QLatin1String("trigDb")));
    m_p.ratio = toFloat(obj.value(QLatin1String("ratio")));
    m_p.attackMs = toInt(obj.value(QLatin1String("attackMs")));
    m_p.releaseMs = toInt(obj.value(QLatin1String("releaseMs")));
}

QJsonObject CExpandItem::messageParams(bool)
{
    QJsonObject obj;
    writeConfigParams(obj);
    obj.insert(QStringLiteral("kneeDb"), QStringLiteral("0"));
    return obj;
}
