/*
 * Implements an EQ block as a fixed row of band objects that it creates, owns and deletes. Its own
 * state is little more than the bypass; copying, printing and JSON loop over the bands and hand
 * each one its part. Bands are matched by position, and neither copying parameters nor reading
 * JSON changes how many there are.
 */
#include "dsp/model/ceqblockitem.h"

#include "core/eqbandfrequencies.h"
#include "dsp/model/ceqitem.h"
#include "dsp/model/dspjsonvalues.h"
#include "dsp/model/jsondom.h"
#include "dsp/model/jsontextwriter.h"

using namespace DspJson;

CEqBlockItem::CEqBlockItem(int bandCount)
    : CBaseItem(Eq)
{
    if (bandCount <= 0)
        return;
    // Dividing by one more than the band count keeps the bands off both ends of the list. With a
    // list of 120 entries and 5 bands the step is 20 and the bands take entries 20, 40, 60, 80 and
    // 100.
    const double step =
        static_cast<double>(EqBandFrequencies.size()) / (static_cast<double>(bandCount) + 1.0);
    m_bands.reserve(bandCount);
    for (int i = 1; i <= bandCount; ++i) {
        // i * step stays below the list's length, so the index is always valid.
        const auto index = static_cast<size_t>(i * step);
        auto *band = new CEqItem;
        band->setParamFloat3(static_cast<float>(EqBandFrequencies[index]));
        m_bands.append(band);
    }
}

CEqBlockItem::~CEqBlockItem()
{
    qDeleteAll(m_bands);
}

CBaseItem *CEqBlockItem::clone() const
{
    // Starts without bands, since the loop appends a clone of each one; copyParamsFrom would not
    // do here, as it only fills bands that already exist.
    auto *copy = new CEqBlockItem(0);
    copy->setBypass(isBypass());
    copy->m_bands.reserve(m_bands.size());
    for (const CEqItem *band : m_bands)
        copy->m_bands.append(static_cast<CEqItem *>(band->clone()));
    return copy;
}

void CEqBlockItem::copyParamsFrom(const CBaseItem &other)
{
    // Single bands are also constructed with the kind Eq, so the cast is what tells a block from a
    // band.
    const auto *o = dynamic_cast<const CEqBlockItem *>(&other);
    if (!o)
        return;
    copyBypassFrom(*o);
    // With a shorter source the extra bands here keep their values, and with a longer one its
    // surplus is ignored.
    for (int i = 0; i < m_bands.size(); ++i) {
        if (const CEqItem *src = o->getEqItem(i))
            m_bands.at(i)->copyParamsFrom(*src);
    }
}

QString CEqBlockItem::toString() const
{
    QString s = QStringLiteral("isAllBypass=") + boolText(isBypass()) + QStringLiteral(", groupId=") +
                intText(getGroupId()) + QStringLiteral(", core=") + intText(getCore());
    for (const CEqItem *band : m_bands)
        s += QStringLiteral("||") + band->toString();
    return s;
}

void CEqBlockItem::writeConfigParams(JsonTextWriter &w) const
{
    // A band's own object carries no bypass, so the flags travel in this parallel array; element i
    // of both arrays belongs to band i.
    w.key("bypassArr");
    w.beginArray();
    for (const CEqItem *band : m_bands)
        w.boolString(band->isBypass());
    w.endArray();
    w.key("eqArr");
    w.beginArray();
    for (const CEqItem *band : m_bands) {
        w.beginObject();
        band->writeConfigParams(w);
        w.endObject();
    }
    w.endArray();
}

void CEqBlockItem::readConfigParams(const JsonRef &obj)
{
    const JsonRef bypassArr = obj.value(QLatin1String("bypassArr"));
    const JsonRef eqArr = obj.value(QLatin1String("eqArr"));
    for (int i = 0; i < m_bands.size(); ++i) {
        CEqItem *band = m_bands.at(i);
        // A missing bypass element gives a band that is not bypassed.
        band->setBypass(boolNum(bypassArr.at(i)));
        band->readConfigParams(eqArr.at(i));
    }
}

QJsonObject CEqBlockItem::messageParams(bool)
{
    return configParamsObject();
}
