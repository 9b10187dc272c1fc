/*
 * Declares a block whose six values sit in one struct and are reached by generic callers through
 * numbered parameter slots. The slot numbers run on across both types, 1 and 2 being floats and 3
 * to 6 ints. The setters store what they are given without a range check.
 */
#pragma once

#include "dsp/model/cbaseitem.h"

// Ducker. paramFloat1 trigDb, paramFloat2 duckDb, paramInt3 attackMs, paramInt4 releaseMs,
// paramInt5 holdMs, paramInt6 refCh (-1 none).
class CDuckerItem : public CBaseItem
{
public:
    CDuckerItem();

    CBaseItem *clone() const override;
    void copyParamsFrom(const CBaseItem &other) override;
    QString toString() const override;
    int wireType() const override { return 11; }
    void writeConfigParams(JsonTextWriter &w) const override;
    void readConfigParams(const JsonRef &obj) override;

    float paramFloat1() const override { return m_p.trigDb; }
    void setParamFloat1(float v) override { m_p.trigDb = v; }
    float paramFloat2() const override { return m_p.duckDb; }
    void setParamFloat2(float v) override { m_p.duckDb = v; }
    int paramInt3() const override { return m_p.attackMs; }
    void setParamInt3(int v) override { m_p.attackMs = v; }
    int paramInt4() const override { return m_p.releaseMs; }
    void setParamInt4(int v) override { m_p.releaseMs = v; }
    int paramInt5() const override { return m_p.holdMs; }
    void setParamInt5(int v) override { m_p.holdMs = v; }
    int paramInt6() const override { return m_p.refCh; }
    void setParamInt6(int v) override { m_p.refCh = v; }

protected:
    QJsonObject messageParams(bool forRequest) override;

private:
    // Kept as one struct so that copyParamsFrom can assign it whole. A field added here is copied
    // automatically, but toString, writeConfigParams and readConfigParams name their fields one by
    // one and need it added by hand.
    struct Params
    {
        float trigDb = -60.0f;
        float duckDb = -40.0f;
        int attackMs = 1;
        int releaseMs = 1000;
        int holdMs = 2000;
        int refCh = -1;
    } m_p;
};
