#include "dsp/model/cduckeritem.h"

#include "dsp/model/dspjsonvalues.h"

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

void CDuckerItem::writeConfigParams(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("attackMs"), intText(m_p.attackMs));
    obj.insert(QStringLiteral("duckDb"), floatText(m_p.duckDb));
    obj.insert(QStringLiteral("holdMs"), intText(m_p.holdMs));
    obj.insert(QStringLiteral("refCh"), intText(m_p.refCh));
    obj.insert(QStringLiteral("releaseMs"), intText(m_p.releaseMs));
    obj.insert(QStringLiteral("trigDb"), floatText(m_p.trigDb));
}

void CDuckerItem::readConfigParams(const QJsonObject &obj)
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
    QJsonObject obj;
    writeConfigParams(obj);
    return obj;
}
