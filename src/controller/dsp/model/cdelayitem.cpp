/*
 * Converts a delay block's two sample counts to and from the configuration and uses that same
 * object unchanged for its messages. Reading is the one place here that corrects values: negative
 * lengths become 0.
 */
#include "dsp/model/cdelayitem.h"

#include "dsp/model/dspglobals.h"
#include "dsp/model/dspjsonvalues.h"
#include "dsp/model/jsondom.h"
#include "dsp/model/jsontextwriter.h"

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

// Ignores a block that is not a delay, leaving the bypass as it was too.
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

void CDelayItem::writeConfigParams(JsonTextWriter &w) const
{
    w.intField("delayNum", m_p.delayNum);
    w.intField("maxNum", m_p.maxNum);
}

void CDelayItem::readConfigParams(const JsonRef &obj)
{
    m_p.maxNum = toInt(obj.value(QLatin1String("maxNum")));
    m_p.delayNum = toInt(obj.value(QLatin1String("delayNum")));
    // A length below zero samples is no length: the block holds none.
    if (m_p.maxNum < 0 || m_p.delayNum < 0) {
        // Logged before the correction so that the message shows the values as read. With maxNum
        // 48000 and delayNum -5 the block ends up with 48000 and 0.
        qCWarning(lcDspModel) << "Delay block: negative length refused, maxNum" << m_p.maxNum << "delayNum"
                              << m_p.delayNum;
        m_p.maxNum = qMax(0, m_p.maxNum);
        m_p.delayNum = qMax(0, m_p.delayNum);
    }
}

QJsonObject CDelayItem::messageParams(bool)
{
    return configParamsObject();
}
