#include "dsp/model/ceqitem.h"

#include "dsp/model/dspjsonvalues.h"

using namespace DspJson;

CEqItem::CEqItem()
    : CBaseItem(Eq)
{
    setBypass(false);
}

CBaseItem *CEqItem::clone() const
{
    auto *copy = new CEqItem;
    copy->copyParamsFrom(*this);
    copy->setQBwS(m_p.qBwS);
    return copy;
}

void CEqItem::copyParamsFrom(const CBaseItem &other)
{
    if (const auto *o = dynamic_cast<const CEqItem *>(&other)) {
        copyBypassFrom(*o);
        m_p = o->m_p;
    }
}

QString CEqItem::toString() const
{
    return QStringLiteral("isBypass=") + boolText(isBypass()) + QStringLiteral(", eqType=") +
           intText(m_p.eqType) + QStringLiteral(", gain=") + floatText(m_p.dbGain) +
           QStringLiteral(", freq=") + floatText(m_p.freq0) + QStringLiteral(", width=") +
           floatText(m_p.qBwS);
}

QString CEqItem::toJson(int)
{
    return QString();
}

QString CEqItem::makeSetBorderProcMsg(int, int, int, const QString &, int)
{
    return QString();
}

void CEqItem::setQBwS(float q)
{
    // A NaN compares false and is stored unchanged.
    m_p.qBwS = static_cast<double>(q) < 0.017 ? 0.017f : q;
}

void CEqItem::writeConfigParams(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("dbGain"), floatText(m_p.dbGain));
    obj.insert(QStringLiteral("freq0"), floatText(m_p.freq0));
    obj.insert(QStringLiteral("qBwS"), floatText(m_p.qBwS));
    obj.insert(QStringLiteral("type"), intText(m_p.eqType));
}

void CEqItem::readConfigParams(const QJsonObject &obj)
{
    m_p.eqType = toInt(obj.value(QLatin1String("type")));
    m_p.freq0 = toFloat(obj.value(QLatin1String("freq0")));
    m_p.dbGain = toFloat(obj.value(QLatin1String("dbGain")));
    setQBwS(toFloat(obj.value(QLatin1String("qBwS"))));
}

QJsonObject CEqItem::messageParams(bool)
{
    QJsonObject obj;
    writeConfigParams(obj);
    return obj;
}
