/*
 * Holds the settings of one filter block and offers them through the numbered parameter slots of
 * the base class. The setters store what they are given without a range check.
 */
#pragma once

#include "dsp/model/cbaseitem.h"

// High-pass or low-pass filter. paramByte1 isHpf, paramInt2 order, paramInt3 slopeType
// (0 Butterworth, 1 Bessel, 2 Linkwitz-Riley), paramFloat4 freq0.
class CHlpfItem : public CBaseItem
{
public:
    CHlpfItem();

    CBaseItem *clone() const override;
    void copyParamsFrom(const CBaseItem &other) override;
    QString toString() const override;
    int wireType() const override { return 4; }
    void writeConfigParams(JsonTextWriter &w) const override;
    void readConfigParams(const JsonRef &obj) override;

    bool paramByte1() const override { return m_p.isHpf; }
    void setParamByte1(bool v) override { m_p.isHpf = v; }
    int paramInt2() const override { return m_p.order; }
    void setParamInt2(int v) override { m_p.order = v; }
    int paramInt3() const override { return m_p.slopeType; }
    void setParamInt3(int v) override { m_p.slopeType = v; }
    float paramFloat4() const override { return m_p.freq0; }
    void setParamFloat4(float v) override { m_p.freq0 = v; }

protected:
    QJsonObject messageParams(bool forRequest) override;

private:
    // Kept in one struct so that copyParamsFrom() moves the settings in a single assignment. A new
    // field is copied without further work, but needs its own line in the JSON writer and reader.
    struct Params
    {
        bool isHpf = false;
        int order = 1;
        int slopeType = 0;
        float freq0 = 1000.0f;
    } m_p;
};
