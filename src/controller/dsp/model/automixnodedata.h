/*
 * Holds the settings of one automixer node together with a list of packed mask words, one per
 * slot. The scalar settings have usable defaults from construction, but the list starts empty and
 * needs initMaskList or setMaskList before setMaskAt has any effect. toJson reads the fields
 * directly, so it reflects the latest setter calls.
 */
#pragma once

#include "dsp/model/dspnodecommon.h"

#include <QList>
#include <QString>

// One automixer node.
class AutomixNodeData : public DspNodeCommon
{
public:
    AutomixNodeData() = default;

    // Default mask word at position i: the position in bit 21 and up over 0x1000A.
    static qint64 defaultMask(int i);

    // The setters store what they are given without a range check, so limits are up to the caller.
    int getMode() const { return m_mode; }
    void setMode(int v) { m_mode = v; }
    float getSlope() const { return m_slope; }
    void setSlope(float v) { m_slope = v; }
    float getDuckDb() const { return m_duckDb; }
    void setDuckDb(float v) { m_duckDb = v; }
    int getDuckAttackMs() const { return m_duckAttackMs; }
    void setDuckAttackMs(int v) { m_duckAttackMs = v; }
    int getDuckReleaseMs() const { return m_duckReleaseMs; }
    void setDuckReleaseMs(int v) { m_duckReleaseMs = v; }
    float getDecayDb() const { return m_decayDb; }
    void setDecayDb(float v) { m_decayDb = v; }
    float getTrigDb() const { return m_trigDb; }
    void setTrigDb(float v) { m_trigDb = v; }
    int getHoldMs() const { return m_holdMs; }
    void setHoldMs(int v) { m_holdMs = v; }
    int getAttackMs() const { return m_attackMs; }
    void setAttackMs(int v) { m_attackMs = v; }
    int getReleaseMs() const { return m_releaseMs; }
    void setReleaseMs(int v) { m_releaseMs = v; }
    int getChNumLimit() const { return m_chNumLimit; }
    void setChNumLimit(int v) { m_chNumLimit = v; }
    bool isNomAttenuate() const { return m_nomAttenuate; }
    void setNomAttenuate(bool v) { m_nomAttenuate = v; }
    bool isLeaveLastOn() const { return m_leaveLastOn; }
    void setLeaveLastOn(bool v) { m_leaveLastOn = v; }
    int getGroupId() const { return m_groupId; }
    void setGroupId(int v) { m_groupId = v; }

    // Returns the list by value: changing the result does not change the node, which takes edits
    // through setMaskAt or setMaskList.
    QList<qint64> getMaskList() const { return m_maskArr; }
    // Replaces the length as well as the words, and with it the range of indexes setMaskAt
    // accepts.
    void setMaskList(const QList<qint64> &masks) { m_maskArr = masks; }
    // Index accessors: an index outside the list reads 0 and writes nothing.
    qint64 maskAt(int i) const { return m_maskArr.value(i); }
    void setMaskAt(int i, qint64 value);
    // The mask list becomes n default words.
    void initMaskList(int n);

    // {"obj":{...}}: what the diagram copies of the node.
    QString toJson() const;

private:
    int m_mode = 0;
    float m_slope = 0.9f;
    float m_duckDb = -30.0f;
    int m_duckAttackMs = 1;
    int m_duckReleaseMs = 1000;
    float m_decayDb = -70.0f;
    float m_trigDb = -50.0f;
    int m_holdMs = 2000;
    int m_attackMs = 1;
    int m_releaseMs = 1000;
    int m_chNumLimit = 2;
    bool m_nomAttenuate = true;
    bool m_leaveLastOn = true;
    // -1 until a group is set; toJson does not write it.
    int m_groupId = -1;
    // Test the index before decoding a word from maskAt: the 0 it returns outside the list unpacks
    // as channel 0 with priority 0, not as an empty slot, whose channel is 65535.
    QList<qint64> m_maskArr;
};
