/*
 * Fills and edits an automixer node's list of mask words and writes the node as JSON. Each word is
 * kept packed here; automixmask does the encoding, and this code passes the words on without
 * looking inside them.
 */
#include "dsp/model/automixnodedata.h"

#include "dsp/model/automixmask.h"
#include "dsp/model/dspjsonvalues.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace DspJson;

qint64 AutomixNodeData::defaultMask(int i)
{
    return automixDefaultMask(i);
}

void AutomixNodeData::setMaskAt(int i, qint64 value)
{
    if (i >= 0 && i < m_maskArr.size())
        m_maskArr[i] = value;
}

// Slot i starts on input channel i, so n = 3 gives 0x1000A, 0x21000A and 0x41000A. Earlier words
// are discarded, and n of zero or less leaves the list empty.
void AutomixNodeData::initMaskList(int n)
{
    m_maskArr.clear();
    if (n <= 0)
        return;
    m_maskArr.reserve(n);
    for (int i = 0; i < n; ++i)
        m_maskArr.append(defaultMask(i));
}

// The group id is left out of the object. QJsonObject keeps its keys sorted, so the order of the
// inserts does not affect the text.
QString AutomixNodeData::toJson() const
{
    QJsonArray masks;
    for (qint64 m : m_maskArr)
        masks.append(intText(m));
    QJsonObject obj;
    obj.insert(QStringLiteral("attackMs"), intText(m_attackMs));
    obj.insert(QStringLiteral("chNumLimit"), intText(m_chNumLimit));
    obj.insert(QStringLiteral("decayDb"), floatText(m_decayDb));
    obj.insert(QStringLiteral("duckAttackMs"), intText(m_duckAttackMs));
    obj.insert(QStringLiteral("duckDb"), floatText(m_duckDb));
    obj.insert(QStringLiteral("duckReleaseMs"), intText(m_duckReleaseMs));
    obj.insert(QStringLiteral("holdMs"), intText(m_holdMs));
    obj.insert(QStringLiteral("leaveLastOn"), boolText(m_leaveLastOn));
    obj.insert(QStringLiteral("maskArr"), masks);
    obj.insert(QStringLiteral("mode"), intText(m_mode));
    obj.insert(QStringLiteral("nomAttenuate"), boolText(m_nomAttenuate));
    obj.insert(QStringLiteral("releaseMs"), intText(m_releaseMs));
    obj.insert(QStringLiteral("slope"), floatText(m_slope));
    obj.insert(QStringLiteral("trigDb"), floatText(m_trigDb));
    QJsonObject doc;
    doc.insert(QStringLiteral("obj"), obj);
    return compact(doc);
}
