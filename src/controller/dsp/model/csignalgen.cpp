/*
 * Copies, prints and converts to and from JSON the settings of a signal generator block. Frequency
 * is written and read in every mode, so it survives a change of mode and back.
 */
#include "dsp/model/csignalgen.h"

#include "dsp/model/dspjsonvalues.h"
#include "dsp/model/jsondom.h"
#include "dsp/model/jsontextwriter.h"

using namespace DspJson;

CSignalGen::CSignalGen()
    : CBaseItem(SignalGen)
{}

CBaseItem *CSignalGen::clone() const
{
    auto *copy = new CSignalGen;
    copy->copyParamsFrom(*this);
    return copy;
}

// An item of another kind fails the cast and leaves this one unchanged.
void CSignalGen::copyParamsFrom(const CBaseItem &other)
{
    if (const auto *o = dynamic_cast<const CSignalGen *>(&other)) {
        copyBypassFrom(*o);
        m_p = o->m_p;
    }
}

QString CSignalGen::toString() const
{
    return headText() + QStringLiteral(", mode=") + intText(m_p.mode) + QStringLiteral(", gain=") +
           floatText(m_p.gainDb) + QStringLiteral(", freq=") + floatText(m_p.freq);
}

void CSignalGen::writeConfigParams(JsonTextWriter &w) const
{
    w.floatField("freq", m_p.freq);
    w.floatField("gainDb", m_p.gainDb);
    w.intField("mode", m_p.mode);
}

// Assigns all three fields; a key absent from obj does not keep the earlier value.
void CSignalGen::readConfigParams(const JsonRef &obj)
{
    m_p.mode = toInt(obj.value(QLatin1String("mode")));
    m_p.gainDb = toFloat(obj.value(QLatin1String("gainDb")));
    m_p.freq = toFloat(obj.value(QLatin1String("freq")));
}

QJsonObject CSignalGen::messageParams(bool)
{
    return configParamsObject();
}
