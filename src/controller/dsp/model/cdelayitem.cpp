#include "dsp/model/cdelayitem.h"

#include "dsp/model/dspjsonvalues.h"

using namespace DspJson;

CDelayItem::CDelayItem()
    : CBaseItem(Delay)
{}

CBaseItem *CDelayItem::clone() const
{
    auto *copy = new CDelayItem;
    copy->copyParamsFrom(*this);
    return copy;
}

void CDelayItem::copyParamsFrom(const CBaseItem &other)
{
    if (const auto *o = dynamic_cast<const CDelayItem *>(&other)) {
        copyBypassFrom(*o);
        m_p = o->m_p;
    }
}

QString CDelayItem::toString() const
{
    // Both are sample counts despite the labels.
    return headText() + QStringLiteral(", delayMs=") + intText(m_p.delayNum) + QStringLiteral(", maxMs=") +
           intText(m_p.maxNum);
}

void CDelayItem::writeConfigParams(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("delayNum"), intText(m_p.delayNum));
    obj.insert(QStringLiteral("maxNum"), intText(m_p.maxNum));
}

void CDelayItem::readConfigParams(const QJsonObject &obj)
{
    m_p.maxNum = toInt(obj.value(QLatin1String("maxNum")));
    m_p.delayNum = toInt(obj.value(QLatin1String("delayNum")));
}

QJsonObject CDelayItem::messageParams(bool)
{
    QJsonObject obj;
    writeConfigParams(obj);
    return obj;
}
