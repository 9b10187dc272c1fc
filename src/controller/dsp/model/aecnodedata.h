#pragma once

#include "dsp/model/dspnodecommon.h"

#include <QList>
#include <QString>

// One echo-cancellation node. nearArr and farArr hold one entry per device input channel.
class AecNodeData : public DspNodeCommon
{
public:
    AecNodeData() = default;

    bool hasAec() const { return m_hasAec; }
    void setHasAec(bool v) { m_hasAec = v; }
    int getAecLevel() const { return m_aecLevel; }
    void setAecLevel(int v) { m_aecLevel = v; }
    bool hasAgc() const { return m_hasAgc; }
    void setHasAgc(bool v) { m_hasAgc = v; }
    bool hasAns() const { return m_hasAns; }
    void setHasAns(bool v) { m_hasAns = v; }
    int getAnsLevel() const { return m_ansLevel; }
    void setAnsLevel(int v) { m_ansLevel = v; }
    int getGroupId() const { return m_groupId; }
    void setGroupId(int v) { m_groupId = v; }

    QList<int> getNearArr() const { return m_nearArr; }
    QList<int> getFarArr() const { return m_farArr; }
    // Index accessors: an index outside the list reads 0 and writes nothing.
    int nearAt(int i) const { return m_nearArr.value(i); }
    int farAt(int i) const { return m_farArr.value(i); }
    void setNearAt(int i, int value);
    void setFarAt(int i, int value);
    // Both lists become n zeros.
    void initArrays(int n);

    // {"obj":{...}}: what the diagram copies of the node.
    QString toJson() const;
    // The "setNodeData" request that switches AGC (which = 1) or noise suppression (any other
    // value) over, without changing the node.
    QString makeSetNodeDataMsg(int which, int autoMixerChNum, int aecIndex) const;

private:
    bool m_hasAec = false;
    int m_aecLevel = 0;
    bool m_hasAgc = false;
    bool m_hasAns = false;
    int m_ansLevel = 0;
    int m_groupId = -1;
    QList<int> m_nearArr;
    QList<int> m_farArr;
};
