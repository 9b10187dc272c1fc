#pragma once

#include "dsp/model/cbaseitem.h"

// One band of a parametric EQ block; never a block of its own. paramInt1 eqType (0 peaking,
// 1 low shelf, 2 high shelf, 7 all-pass), paramFloat2 dbGain, paramFloat3 freq0, paramFloat4 qBwS.
class CEqItem : public CBaseItem
{
public:
    CEqItem();

    CBaseItem *clone() const override;
    void copyParamsFrom(const CBaseItem &other) override;
    QString toString() const override;
    // Bands travel only inside their block's "eqArr": their own texts are empty.
    QString toJson(int inputCount) override;
    QString makeSetBorderProcMsg(int nodeId, int portIndex, int procIndex, const QString &blockFlag,
                                 int inputCount) override;
    int wireType() const override { return -1; }
    // The band object {"dbGain","freq0","qBwS","type"}.
    void writeConfigParams(JsonTextWriter &w) const override;
    void readConfigParams(const JsonRef &obj) override;

    int paramInt1() const override { return m_p.eqType; }
    void setParamInt1(int v) override { m_p.eqType = v; }
    float paramFloat2() const override { return m_p.dbGain; }
    void setParamFloat2(float v) override { m_p.dbGain = v; }
    float paramFloat3() const override { return m_p.freq0; }
    void setParamFloat3(float v) override { m_p.freq0 = v; }
    float paramFloat4() const override { return m_p.qBwS; }
    void setParamFloat4(float v) override { m_p.qBwS = v; }
    // Raises a Q below 0.017 to 0.017.
    void setQBwS(float q);
    // The band's "obj" {"dbGain","freq0","qBwS","type"}, as the band requests carry it.
    QJsonObject bandObject() const { return configParamsObject(); }

protected:
    QJsonObject messageParams(bool forRequest) override;

private:
    struct Params
    {
        int eqType = 0;
        float dbGain = 0.0f;
        float freq0 = 1000.0f;
        float qBwS = 1.0f;
    } m_p;
};
