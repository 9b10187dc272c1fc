/*
 * Keeps a compressor's settings in one struct and maps them onto the numbered accessors of the
 * base class, so code that holds only a CBaseItem can read and edit them. The setters store the
 * value as given; limits are up to the caller.
 */
#pragma once

#include "dsp/model/cbaseitem.h"

// Compressor. paramFloat1 trigDb, paramInt2 kneeDb, paramFloat3 ratio, paramInt4 attackMs,
// paramInt5 releaseMs. The device messages always carry knee 0; the configuration keeps it.
class CCompressItem : public CBaseItem
{
public:
    CCompressItem();

    CBaseItem *clone() const override;
    void copyParamsFrom(const CBaseItem &other) override;
    QString toString() const override;
    // Not the internal code: getType gives 5 for this class, while "type" in the JSON carries 2.
    int wireType() const override { return 2; }
    void writeConfigParams(JsonTextWriter &w) const override;
    void readConfigParams(const JsonRef &obj) override;

    float paramFloat1() const override { return m_p.trigDb; }
    void setParamFloat1(float v) override { m_p.trigDb = v; }
    int paramInt2() const override { return m_p.kneeDb; }
    void setParamInt2(int v) override { m_p.kneeDb = v; }
    float paramFloat3() const override { return m_p.ratio; }
    void setParamFloat3(float v) override { m_p.ratio = v; }
    int paramInt4() const override { return m_p.attackMs; }
    void setParamInt4(int v) override { m_p.attackMs = v; }
    int paramInt5() const override { return m_p.releaseMs; }
    void setParamInt5(int v) override { m_p.releaseMs = v; }

protected:
    QJsonObject messageParams(bool forRequest) override;

private:
    // Grouped in one struct so that copying a block is a single assignment; the initial values are
    // those of a newly made block.
    struct Params
    {
        float trigDb = -20.0f;
        int kneeDb = 0;
        float ratio = 2.0f;
        int attackMs = 50;
        int releaseMs = 100;
    } m_p;
};
