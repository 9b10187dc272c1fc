/*
 * Keeps an echo-cancellation node's per-channel lists and writes the node as JSON. toJson and
 * makeSetNodeDataMsg share aecObj, so a copied node and a request carry the same fields; they
 * differ only in the AGC and noise suppression flags passed in.
 */
#include "dsp/model/aecnodedata.h"

#include "dsp/model/dspjsonvalues.h"
#include "dsp/model/nodemessages.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace DspJson;

namespace {

QJsonArray intTextArray(const QList<int> &list)
{
    QJsonArray arr;
    for (int v : list)
        arr.append(intText(v));
    return arr;
}

// The two flags are parameters so that a request can show a switched state the node does not hold
// yet. The group id is not written.
QJsonObject aecObj(const AecNodeData &node, bool hasAgc, bool hasAns)
{
    QJsonObject obj;
    obj.insert(QStringLiteral("aecLevel"), intText(node.getAecLevel()));
    obj.insert(QStringLiteral("ansLevel"), intText(node.getAnsLevel()));
    obj.insert(QStringLiteral("farArr"), intTextArray(node.getFarArr()));
    obj.insert(QStringLiteral("hasAec"), boolText(node.hasAec()));
    obj.insert(QStringLiteral("hasAgc"), boolText(hasAgc));
    obj.insert(QStringLiteral("hasAns"), boolText(hasAns));
    obj.insert(QStringLiteral("nearArr"), intTextArray(node.getNearArr()));
    return obj;
}

} // namespace

void AecNodeData::setNearAt(int i, int value)
{
    if (i >= 0 && i < m_nearArr.size())
        m_nearArr[i] = value;
}

void AecNodeData::setFarAt(int i, int value)
{
    if (i >= 0 && i < m_farArr.size())
        m_farArr[i] = value;
}

// Zero or a negative n leaves both lists empty, after which the index setters do nothing.
void AecNodeData::initArrays(int n)
{
    m_nearArr.clear();
    m_farArr.clear();
    if (n <= 0)
        return;
    m_nearArr.reserve(n);
    m_farArr.reserve(n);
    for (int i = 0; i < n; ++i) {
        m_nearArr.append(0);
        m_farArr.append(0);
    }
}

QString AecNodeData::toJson() const
{
    QJsonObject doc;
    doc.insert(QStringLiteral("obj"), aecObj(*this, m_hasAgc, m_hasAns));
    return compact(doc);
}

QString AecNodeData::makeSetNodeDataMsg(int which, int autoMixerChNum, int aecIndex) const
{
    // Exactly one flag is inverted: with AGC off and suppression on, which = 1 sends both on, and
    // which = 2 sends both off.
    const bool agc = which == 1 ? !m_hasAgc : m_hasAgc;
    const bool ans = which == 1 ? m_hasAns : !m_hasAns;
    // Node 0 is the inputs, then the automixer nodes, then the echo-cancellation nodes.
    const int nodeId = autoMixerChNum + aecIndex + 1;
    // For two automixers and aecIndex 0, the node id is 3 and which = 1 gives the flag
    // "aec_index_0_1".
    const QString blockFlag =
        QStringLiteral("aec_index_") + QString::number(aecIndex) + QLatin1Char('_') + QString::number(which);
    // The :: is needed because the member function of the same name hides the free one.
    return ::makeSetNodeDataMsg(nodeId, aecObj(*this, agc, ans), blockFlag);
}
